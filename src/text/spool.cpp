#include "text/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "text/byte_stream.h"
#include "text/failure.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// The bytes read back from the file at a time.
constexpr std::size_t copy_piece = std::size_t{64} * 1024;

std::string temporary_directory() {
  const char* const named = std::getenv("TMPDIR");
  return named != nullptr && *named != '\0' ? std::string(named) : std::string("/tmp");
}

}  // namespace

Spool::Spool(Place place, std::size_t memory_bound, std::string directory)
    : place_(std::move(place)),
      memory_bound_(std::max<std::size_t>(memory_bound, 1)),
      directory_(directory.empty() ? temporary_directory() : std::move(directory)) {}

void Spool::move_to_file(std::string_view bytes) {
  if (!file_.is_open()) open_file();
  if (!held_.empty()) {
    write_to_file(held_);
    held_.clear();
  }
  if (bytes.size() > memory_bound_) {
    write_to_file(bytes);
  } else {
    held_.append(bytes);
  }
}

void Spool::write_to_file(std::string_view bytes) {
  FdSink(file_.fd(), false, place_).write(bytes);
  in_file_ += bytes.size();
}

void Spool::open_file() {
  int fd = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    file_ = File(fd);
    return;
  }
  // A file system without unnamed files refuses them (EOPNOTSUPP), and a kernel that does not
  // know them takes the directory for the file (EISDIR): a named file, unlinked at once, serves.
  if (errno != EOPNOTSUPP && errno != EISDIR) throw_system_failure<WriteError>("open", place_);
  std::string name = directory_ + "/.vorndal-spool.XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw_system_failure<WriteError>("mkostemp", place_);
  File made(fd);
  if (::unlink(name.c_str()) != 0) throw_system_failure<WriteError>("unlink", place_);
  file_ = std::move(made);
}

void Spool::copy_to(Output& out) {
  if (in_file_ > 0) {
    if (::lseek(file_.fd(), 0, SEEK_SET) != 0) throw_system_failure<WriteError>("lseek", place_);
    // Reading back is part of writing the output: a failure there is one to write it.
    FdStream stream(file_.fd(), false, place_);
    const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(copy_piece);
    // Reading exactly what was written leaves the offset at the end, for what is appended next.
    for (std::uint64_t left = in_file_; left > 0;) {
      check_interrupt();
      std::size_t got = 0;
      try {
        got = stream.read(piece.get(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(left, copy_piece)));
      } catch (const ReadError& error) {
        throw WriteError(error.what(), error.error_number(), error.place());
      }
      if (got == 0) {
        errno = EIO;  // the file ended before the bytes written to it
        throw_system_failure<WriteError>("read", place_);
      }
      out.put(std::string_view(piece.get(), got));
      left -= got;
    }
  }
  check_interrupt();
  out.put(held_);
}

}  // namespace vorndal
