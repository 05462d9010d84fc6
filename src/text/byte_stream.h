#pragma once
// Where bytes come from and where they go: the stream the line reader reads, the sink the writer
// hands its text to, and their forms over a file descriptor. Test doubles held in memory live
// apart, with the tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/failure.h"

namespace vorndal {

/// A source of bytes, read front to back.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  /// Reads up to n (> 0) bytes into `to`; returns how many, 0 at the end of the stream.
  /// Throws ReadError when the system refuses, Interrupted on an interrupt.
  virtual std::size_t read(char* to, std::size_t n) = 0;
};

/// Reads a file descriptor it does not own, the file of `place` (its role in the run and the name
/// the user knows it by, "standard input" for that one); a ReadError is placed there. Every read
/// first lets in an interrupt held pending, also from a file that is always ready (a pipe that
/// never runs dry, /dev/zero). A file that may block (`may_block`, from the file's identity) is
/// then waited for with interrupts let in, so that a terminal or a stalled pipe never hides one.
/// EINTR is not an error.
class FdStream final : public ByteStream {
 public:
  FdStream(int fd, bool may_block, Place place);
  std::size_t read(char* to, std::size_t n) override;

 private:
  int fd_;
  bool may_block_;
  Place place_;
};

/// A place that stores bytes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Stores all of `bytes` before it returns, or throws: WriteError when fewer are stored (a full
  /// disk, a closed pipe), Interrupted when an interrupt has arrived.
  virtual void write(std::string_view bytes) = 0;
};

/// Writes to a file descriptor it does not own, the file of `place` (its role in the run and the
/// name the user knows it by, "standard output" for that one); a WriteError is placed there. Every
/// write first lets in an interrupt held pending. A file that may block (`may_block`, from the
/// file's identity) is waited for with interrupts let in and written at most PIPE_BUF bytes at a
/// time, so that a reader that has stopped reading never holds an interrupt off; any other is
/// written in whole pieces, as large as it is given them, and still takes what it is handed once an
/// interrupt has been taken.
class FdSink final : public ByteSink {
 public:
  FdSink(int fd, bool may_block, Place place);
  void write(std::string_view bytes) override;

 private:
  int fd_;
  bool may_block_;
  Place place_;
};

/// Writes to the file descriptor `fd` as much of `bytes` as it takes without waiting, for the last
/// words of a run that an interrupt is ending: a file that may block (`may_block`) only while a
/// poll that waits for nothing finds room, at most PIPE_BUF bytes at a time; any other in whole.
/// Lets no signal in. Returns how many bytes were stored; a write the system refuses ends it
/// early, since the run is ending by its interrupt whatever the file takes.
std::size_t write_without_waiting(int fd, bool may_block, std::string_view bytes);

}  // namespace vorndal
