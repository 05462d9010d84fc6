#pragma once
// Where bytes come from and where they go: the stream the line reader reads, the sink the writer
// hands its text to, and their forms over a file descriptor. Test doubles held in memory live
// apart, with the tests.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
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
  /// pipe), Interrupted when an interrupt arrives while waiting for a pipe or terminal. A sink may
  /// store them after it returns, reading `bytes` until the next `write` or `finish`: the caller
  /// leaves them unchanged until then.
  virtual void write(std::string_view bytes) = 0;
  /// Returns when every byte handed over is stored; throws what storing them threw.
  virtual void finish() {}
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

/// What a `BackgroundSink` does besides storing the pieces in order.
enum class Storing {
  as_given,
  /// Empties the file first, so that no byte of what it held stays after what is stored. A file
  /// that held bytes is then also written out as below: the system writes out a file emptied and
  /// written anew when it is closed (so that a crash cannot leave it empty), and doing it piece by
  /// piece takes that writing off the run's end.
  empty_first,
  /// Starts the system's writing to disk of each piece once it is stored, for a file that is
  /// synced at its end, so that the sync waits for little.
  write_out,
};

/// Writes to a regular file it does not own from a thread of its own, one piece at a time, so that
/// the system's copying of a large report overlaps the scan. Every piece is stored in order and
/// whole, or storing stops at the first failure, as writing at once would; what follows a failure
/// is never stored. For files that never make the tool wait: interrupts are not let in here.
class BackgroundSink final : public ByteSink {
 public:
  /// A failure to empty the file is a FileRefused; a failure that writing out reports (EIO,
  /// ENOSPC) is a WriteError, and a file system that does not offer it is written out when it
  /// closes the file, as it would be.
  BackgroundSink(int fd, Storing storing);
  BackgroundSink(const BackgroundSink&) = delete;
  BackgroundSink& operator=(const BackgroundSink&) = delete;
  /// Stores what was handed over, then ends the thread; a failure is ignored: the run is ending.
  ~BackgroundSink() override;

  /// Waits for the piece before, throws its failure (and then every later call does), and hands
  /// `bytes` to the thread.
  void write(std::string_view bytes) override;
  void finish() override;

 private:
  void store_pieces();
  void empty_file();
  void start_writing_out();

  int fd_;
  FdSink sink_;
  bool writing_out_;  // for the thread only
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view piece_;  // handed over and not yet stored
  bool busy_ = false;       // `piece_`, or the emptying, is waiting or under way
  bool ending_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started when everything it uses is ready
};

}  // namespace vorndal
