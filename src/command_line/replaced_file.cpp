#include "command_line/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "command_line/command_failures.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// How long to wait between two tries at opening a FIFO that has no reader yet.
constexpr long reader_poll_ns = 20'000'000;

// Opens an existing file that is not a regular one for writing as it is. A FIFO without a reader
// is tried again until one comes, with interrupts let in between the tries: a plain blocking open
// would hold them off.
File open_direct(const std::string& path, const std::string& description) {
  for (;;) {
    File file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.is_open()) return file;
    if (errno != ENXIO && errno != EINTR) throw Refusal(cannot("open " + description, errno));
    check_interrupt();
    const timespec pause{0, reader_poll_ns};
    ::nanosleep(&pause, nullptr);
  }
}

// Creates a new temporary file beside `target`, exclusively: mode 0666 less the umask for a new
// output, 0600 for one that replaces a file until it is given that file's bits. Throws Refusal
// naming the output that cannot be replaced, or the directory no new file can be made in.
File create_temporary(const OutputTarget& target, int directory, std::string& temporary) {
  const bool replacing = target.file.has_value();
  // A directory that could not be found leaves the reason it could not be examined.
  errno = target.directory_error != 0 ? target.directory_error : ENOENT;
  for (unsigned attempt = 0; directory >= 0 && attempt < temporary_attempts; ++attempt) {
    temporary = temporary_path(target.path, attempt);
    File file(::openat(directory, base_of(temporary).c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666));
    if (file.is_open()) return file;
    if (errno != EEXIST) break;
  }
  const int error_number = errno;
  temporary.clear();
  const std::string shown = quoted(directory_of(target.path));
  if (!replacing) {
    throw Refusal(cannot("create " + target.role + " in directory " + shown, error_number));
  }
  // The file is there, so its directory is too: a directory that has files but takes no new ones
  // is no directory of files (/proc, for one).
  if (nothing_there(error_number) && error_number != EACCES) {
    throw Refusal("cannot replace " + target.description +
                  ": not a regular file of a normal directory");
  }
  throw Refusal("cannot replace " + target.description + ": " +
                cannot("create a file in directory " + shown, error_number));
}

}  // namespace

std::string temporary_path(const std::string& target, unsigned attempt) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mix = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                           static_cast<unsigned long long>(now.tv_nsec) ^
                           static_cast<unsigned long long>(now.tv_sec) << 30 ^ attempt;
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    suffix += letters[(mix >> 33) % (sizeof letters - 1)];
  }
  return directory_of(target) + "/." + base_of(target).substr(0, temporary_stem) + "." + suffix;
}

ReplacedFile::ReplacedFile(const OutputTarget& target, const ProtectedFiles& protected_files,
                           std::size_t capacity, int directory)
    : role_(target.role),
      description_(target.description),
      target_(target.path),
      directory_(directory) {
  switch (target.landing) {
    case OutputTarget::Landing::descriptor: {
      File out(::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3));
      if (!out.is_open()) throw Refusal(cannot("write " + description_, errno));
      // The identity was read when the output was located, of the same open descriptor.
      file_.emplace(std::move(out), may_block(*target.file), target.place, capacity);
      return;
    }
    case OutputTarget::Landing::direct: {
      File file = open_direct(target.path, description_);
      // The file opened may not be the one examined, should the name have changed in between;
      // its kind is the opened one's too.
      const FileIdentity identity = identity_of(file.fd(), target.place);
      refuse_protected(identity, protected_files, description_);
      clear_nonblocking(file.fd(), target.place);
      file_.emplace(std::move(file), may_block(identity), target.place, capacity);
      return;
    }
    case OutputTarget::Landing::replaced:
      break;
  }
  File file = create_temporary(target, directory_, temporary_);
  replaces_ = target.file;
  try {
    // The new file is the user's, written by the user: it never runs as the earlier file's owner
    // or group would (set-user-ID, set-group-ID).
    if (target.file && ::fchmod(file.fd(), target.file->mode & 01777) != 0) {
      const int error_number = errno;
      throw Refusal(
          cannot("create " + target.role + " in directory " + quoted(directory_of(target_)),
                 error_number));
    }
    // A file made new for this run (O_EXCL): a regular one, which never makes the tool wait.
    file_.emplace(std::move(file), false, target.place, capacity);
  } catch (...) {
    // No destructor runs for a file not fully made: the temporary file goes here.
    ::unlinkat(directory_, base_of(temporary_).c_str(), 0);
    temporary_.clear();
    throw;
  }
}

ReplacedFile::~ReplacedFile() {
  file_.reset();
  if (!temporary_.empty()) ::unlinkat(directory_, base_of(temporary_).c_str(), 0);
}

void ReplacedFile::finish() {
  if (state_ == State::finished) return;
  // A writer that lost bytes, in an earlier hand-over or an earlier try at finishing, can hand on
  // the rest and sync them without a word: what it wrote must never be taken for complete.
  if (state_ == State::failed || !file_->output().intact()) {
    state_ = State::failed;
    throw Refusal(unfinished_diagnostic());
  }
  state_ = State::failed;  // until every step below has succeeded
  if (!temporary_.empty()) file_->sync();
  file_->close();
  state_ = State::finished;
}

std::string ReplacedFile::unfinished_diagnostic() const {
  return description_ +
         (temporary_.empty() ? " was not completely written"
                             : " was not completely written and synced") +
         ": no output is replaced";
}

}  // namespace vorndal
