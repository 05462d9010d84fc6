/*
 * Wraps a descriptor in a move-only owner and turns fstat results into a small identity value,
 * from which questions about a file's kind are answered without another system call.
 * open_for_reading ties these together: it opens, reads the identity, turns directories away and
 * only then restores blocking mode, with the owner closing the descriptor on a refusal or a throw.
 * Failed fstat and fcntl calls are thrown with a Place naming the file, while a failed open is
 * left in errno for the caller.
 */
#include "text/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "text/failure.h"

namespace vorndal {

namespace {

Place place_of(std::string_view name) {
  return Place{.file = std::string(name)};
}

Place standard_place(std::string_view name) {
  return Place{.file = std::string(name), .standard_stream = true};
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // Emptying `other` leaves one owner, so its destructor closes nothing.
    fd_ = other.release();
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

int File::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void File::close(const Place& place) {
  // Ownership is dropped before the system call, so when this throws, the destructor does not
  // close the same number again, and a second close() does nothing.
  const int fd = release();
  // After EINTR the descriptor is gone on Linux; retrying could close someone else's.
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
    throw_system_failure<WriteError>("close", place);
  }
}

bool FileIdentity::is_regular() const {
  return S_ISREG(mode);
}

bool FileIdentity::discards_writes() const {
  return S_ISCHR(mode) && major(special) == 1 && minor(special) == 3;
}

bool FileIdentity::is_directory() const {
  return S_ISDIR(mode);
}

bool may_block(const FileIdentity& identity) {
  return !S_ISREG(identity.mode) && !S_ISBLK(identity.mode);
}

FileIdentity identity_from(const struct stat& st) {
  return FileIdentity{.device = st.st_dev,
                      .inode = st.st_ino,
                      .mode = st.st_mode,
                      .special = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? st.st_rdev : 0};
}

FileIdentity identity_of(int fd, const Place& place) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw_system_failure<FileRefused>("fstat", place);
  return identity_from(st);
}

FileIdentity standard_identity(int fd, std::string_view name) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) return identity_from(st);
  // Mode 0 is neither regular nor block, so may_block answers true for this empty identity.
  if (errno == EBADF) return {};
  throw_system_failure<FileRefused>("fstat", standard_place(name));
}

File open_for_reading(const char* path, FileIdentity& identity) {
  File file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  // `identity` keeps the caller's value on this path.
  if (!file.is_open()) return file;
  identity = identity_of(file.fd(), place_of(path));
  if (identity.is_directory()) {
    errno = EISDIR;
    return File();
  }
  clear_nonblocking(file.fd(), place_of(path));
  return file;
}

void clear_nonblocking(int fd, const Place& place) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and written
  // back with one bit cleared; O_APPEND, for instance, survives.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw_system_failure<FileRefused>("fcntl", place);
  }
}

}  // namespace vorndal
