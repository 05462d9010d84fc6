#pragma once
// Where bytes come from and where they go: the stream the line reader reads, the sink the writer
// hands its text to, and their forms over a file descriptor. Test doubles held in memory live
// apart, with the tests.

#include <cstddef>
#include <string_view>

namespace vorndal {

/// A source of bytes, read front to back.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  /// Reads up to n (> 0) bytes into `to`; returns how many, 0 at the end of the stream.
  /// Throws ReadError when the system refuses, Interrupted on an interrupt.
  virtual std::size_t read(char* to, std::size_t n) = 0;
};

/// Reads a file descriptor it does not own. Waits for data with interrupts let in, so that a
/// terminal or a stalled pipe never hides one; EINTR is not an error.
class FdStream final : public ByteStream {
 public:
  explicit FdStream(int fd);
  std::size_t read(char* to, std::size_t n) override;

 private:
  int fd_;
  bool may_block_;
};

/// A place that stores bytes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Stores all of `bytes` or throws: WriteError when fewer are stored (a full disk, a closed
  /// pipe), Interrupted when an interrupt arrives while waiting for a pipe or terminal.
  virtual void write(std::string_view bytes) = 0;
};

/// Writes to a file descriptor it does not own.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd);
  void write(std::string_view bytes) override;

 private:
  int fd_;
  bool may_block_;
};

}  // namespace vorndal
