#pragma once
// Ownership of file descriptors, and the questions the tool asks of an open one: who it is, of what
// kind, and how to make it block like an ordinary file. A file's identity, its kind included, is
// read once, when the file is opened, and handed to whatever needs the kind; a failure to read it
// fails the run, naming the file, rather than letting a guess choose how the file is used.

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

#include "text/failure.h"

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
  /// Closes the descriptor; throws WriteError, placed at `place` (the file's role and name as the
  /// user named it; none for a file the user never named), when the system reports that it failed.
  void close(const Place& place = {});

 private:
  int fd_ = -1;
};

/// What makes a file the same file under any name: its device and inode, and its kind. Mode 0
/// stands for no file (a standard descriptor that is closed). A device file also records the
/// device it stands for.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  dev_t special = 0;  // the device a device file stands for (st_rdev); 0 for any other file

  bool same_file(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool is_regular() const;
  bool is_directory() const;
  /// True for the null device, Linux's character device 1:3 (/dev/null and every other name or
  /// node of it), which takes every write and keeps nothing: any number of outputs may go there at
  /// once, and it is none of the files an output must not be. Only that one device: /dev/zero
  /// (1:5) also takes writes but is a source of bytes, /dev/full (1:7) refuses them, and a terminal
  /// shows them.
  bool discards_writes() const;
};

/// True when a read or write of the file can wait on someone else: anything but a regular file or
/// a block device (a pipe, a terminal, a socket, and a closed descriptor, whose first read or
/// write then tells the failure after a wait that returns at once).
bool may_block(const FileIdentity& identity);

/// The identity recorded in `st`, as stat, lstat and fstat give it.
FileIdentity identity_from(const struct stat& st);

/// The identity of the open file `fd`, the file of `place`. Throws FileRefused placed there when
/// the system cannot tell it: a file whose identity is unknown can never be shown to differ from
/// another, nor its kind be known.
FileIdentity identity_of(int fd, const Place& place);

/// The identity of a descriptor the tool is given open (standard input, output or error, named
/// `name`: "standard input"...): none (mode 0) when it is closed, so that its first read or write
/// tells. Throws FileRefused placed at `name` when it is open and the system cannot tell.
FileIdentity standard_identity(int fd, std::string_view name);

/// Opens `path` for reading without waiting for the writer of a FIFO, then lets reads wait as
/// usual, and sets `identity` to the opened file's. A file that cannot be opened, or is a
/// directory, gives a closed File, errno telling why (EISDIR for a directory). Throws FileRefused
/// placed at `path` when the opened file's identity cannot be read or its reads cannot be made to
/// wait.
File open_for_reading(const char* path, FileIdentity& identity);

/// Makes reads and writes on `fd` wait again, after an open that had to pass O_NONBLOCK so as not
/// to wait for the other end of a FIFO. Throws FileRefused placed at `place` when the system
/// refuses.
void clear_nonblocking(int fd, const Place& place);

}  // namespace vorndal
