#pragma once
// Ownership of file descriptors, and the two questions the tool asks of an open one: who it is,
// and how to make it block like an ordinary file.

#include <sys/stat.h>
#include <sys/types.h>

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
  /// Gives up ownership; the descriptor is the caller's to close.
  int release();
  /// Closes the descriptor; throws WriteError when the system reports that it failed.
  void close();

 private:
  int fd_ = -1;
};

/// What makes a file the same file under any name: its device and inode, and its kind.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;

  bool same_file(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool is_regular() const;
  bool is_directory() const;
};

/// The identity recorded in `st`, as stat, lstat and fstat give it.
FileIdentity identity_from(const struct stat& st);

/// The identity of the open file `fd`. Throws FileRefused when the system cannot tell it: a file
/// whose identity is unknown can never be shown to differ from another.
FileIdentity identity_of(int fd);

/// Opens `path` for reading without waiting for the writer of a FIFO, then lets reads wait as
/// usual, and sets `identity` to the opened file's. A file that cannot be opened, or is a
/// directory, gives a closed File, errno telling why (EISDIR for a directory). Throws FileRefused
/// when the opened file's identity cannot be read.
File open_for_reading(const char* path, FileIdentity& identity);

/// Makes reads and writes on `fd` wait again, after an open that had to pass O_NONBLOCK so as not
/// to wait for the other end of a FIFO. Throws FileRefused when the system refuses.
void clear_nonblocking(int fd);

}  // namespace vorndal
