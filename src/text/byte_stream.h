#pragma once
// Where bytes come from and where they go: the stream the line reader reads, the sink the writer
// hands its text to, and their forms over a file descriptor. Test doubles held in memory live
// apart, with the tests.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vorndal {

/// A source of bytes, read front to back.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  /// Reads up to n (> 0) bytes into `to`; returns how many, 0 at the end of the stream.
  /// Throws ReadError when the system refuses, Interrupted on an interrupt.
  virtual std::size_t read(char* to, std::size_t n) = 0;
  /// Lets the stream start the next read now, while the caller goes on: the `read(to, n)` that
  /// follows, which must name the same `to` and `n`, then returns what this one read (or throws
  /// its failure). `to` is the stream's until then, or until `drop_read_ahead` returns. A stream
  /// that cannot read ahead does nothing.
  virtual void read_ahead(char* /*to*/, std::size_t /*n*/) {}
  /// Gives up the read started by `read_ahead`, if any: returns when nothing is read into its `to`
  /// any more, and the next `read` reads at once. Throws nothing.
  virtual void drop_read_ahead() noexcept {}
};

/// Reads a file descriptor it does not own, which the user knows as `name` ("standard input" for
/// that one); a ReadError is placed at `name`. A file that may block (`may_block`, from the file's
/// identity) is waited for with interrupts let in, so that a terminal or a stalled pipe never
/// hides one; any other has interrupts checked before each read. EINTR is not an error.
class FdStream final : public ByteStream {
 public:
  FdStream(int fd, bool may_block, std::string name);
  std::size_t read(char* to, std::size_t n) override;

 private:
  int fd_;
  bool may_block_;
  std::string name_;
};

/// Reads a file it does not own that never makes the tool wait (a regular file, a block device),
/// one read ahead from a thread of its own when asked to, so that the system's copying of a large
/// table overlaps the scan. Reads and their failures reach the caller in the order asked, as
/// reading at once would give them. Interrupts are checked before each read is handed over.
class BackgroundStream final : public ByteStream {
 public:
  /// A ReadError is placed at `name`, the file as the user knows it.
  explicit BackgroundStream(int fd, std::string name = {});
  BackgroundStream(const BackgroundStream&) = delete;
  BackgroundStream& operator=(const BackgroundStream&) = delete;
  /// Drops the read ahead, then ends the thread.
  ~BackgroundStream() override;

  std::size_t read(char* to, std::size_t n) override;
  /// Starts the thread at the first call.
  void read_ahead(char* to, std::size_t n) override;
  void drop_read_ahead() noexcept override;

 private:
  void read_blocks();

  int fd_;
  std::string name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  char* ahead_to_ = nullptr;  // the read handed to the thread, while `ahead_to_` is set
  std::size_t ahead_n_ = 0;
  bool busy_ = false;  // that read is waiting or under way
  bool ending_ = false;
  std::size_t got_ = 0;         // what it read, or
  std::exception_ptr failure_;  // its failure
  std::thread thread_;
};

/// The stream for reading the table at `fd`, named `name`: a `BackgroundStream` for a file that
/// never makes the tool wait, an `FdStream` for one that may block.
std::unique_ptr<ByteStream> table_stream(int fd, bool may_block, std::string name);

/// A place that stores bytes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Stores all of `bytes` before it returns, or throws: WriteError when fewer are stored (a full
  /// disk, a closed pipe), Interrupted when an interrupt arrives while waiting for a pipe or
  /// terminal.
  virtual void write(std::string_view bytes) = 0;
};

/// Writes to a file descriptor it does not own, which the user knows as `name` ("standard output"
/// for that one); a WriteError is placed at `name`. A file that may block (`may_block`, from the
/// file's identity) is waited for with interrupts let in and written at most PIPE_BUF bytes at a
/// time, so that a reader that has stopped reading never holds an interrupt off; any other is
/// written in whole pieces, as large as it is given them.
class FdSink final : public ByteSink {
 public:
  FdSink(int fd, bool may_block, std::string name);
  void write(std::string_view bytes) override;

 private:
  int fd_;
  bool may_block_;
  std::string name_;
};

}  // namespace vorndal
