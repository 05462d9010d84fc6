#pragma once
// Byte input and output for the line reader and the report: file descriptors owned by RAII,
// streams that deliver bytes in blocks, sinks that store them, a collecting writer with CR LF line
// ends, and the interrupt flag that every wait for I/O honours.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorndal {

/// An open file descriptor, closed when the owner goes.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release();
  /// Closes the descriptor; throws WriteError when the system reports that it failed.
  void close();

 private:
  int fd_ = -1;
};

/// Makes SIGINT, SIGTERM and SIGHUP set the interrupt flag instead of ending the process and keeps
/// them blocked except while the tool waits for I/O, so that no wait can miss one. Ignores
/// SIGPIPE, so that a closed pipe is a write error like any other.
void catch_interrupts();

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

/// Delivers bytes held in memory, which it does not copy and which must outlive it, in pieces whose
/// sizes cycle through `pieces` (all > 0), so that tests can cut a stream at chosen places.
class MemoryStream final : public ByteStream {
 public:
  explicit MemoryStream(std::string_view bytes, std::vector<std::size_t> pieces = {});
  std::size_t read(char* to, std::size_t n) override;

 private:
  std::string_view rest_;
  std::vector<std::size_t> pieces_;
  std::size_t next_piece_ = 0;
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

/// Appends to a string; for tests.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

/// Collects text for a sink and hands it on in large pieces. Whatever has been put is handed on by
/// `flush` and, at the latest, when the writer goes, so that every ending of a run leaves in the
/// sink exactly what writing each piece at once would have left. After a failed hand-over the
/// bytes it held are gone, as they would be had they been written at once.
class Output {
 public:
  /// `capacity` 0 hands every piece on at once.
  Output(ByteSink& sink, std::size_t capacity);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  /// Hands on what is held; a failure at this point is ignored.
  ~Output();

  /// Adds text to the current line.
  void put(std::string_view text) {
    if (text.size() <= capacity_ - used_) {
      std::copy(text.begin(), text.end(), buffer_.get() + used_);
      used_ += text.size();
    } else {
      put_large(text);
    }
  }
  /// Adds a line end, CR LF.
  void end_line() { put("\r\n"); }
  /// Adds `text` and a line end.
  void line(std::string_view text) {
    put(text);
    end_line();
  }
  /// Adds `count` empty lines.
  void empty_lines(int count);
  /// Hands on what is held.
  void flush();

 private:
  void put_large(std::string_view text);

  ByteSink& sink_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace vorndal
