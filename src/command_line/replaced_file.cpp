#include "command_line/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "command_line/command_failures.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// How many links a name may pass through before it is taken as a loop, as the kernel counts.
constexpr int most_links = 40;
// The part of the name that the temporary file's name repeats, so that it stays within NAME_MAX.
constexpr std::size_t temporary_stem = 200;
// How long to wait between two tries at opening a FIFO that has no reader yet.
constexpr long reader_poll_ns = 20'000'000;

// The directory part of `path` ("." for a bare name) and the name within it.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows `name` through symbolic links to the path that would be written, with what stands there
// (nothing when nothing can stand there: then creating the file tells why it cannot be). A file
// that is there but cannot be examined is refused, since it could be the table.
std::string follow_links(const std::string& name, const std::string& description,
                         std::optional<struct stat>& found) {
  std::string path = name;
  for (int links = 0; links <= most_links; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      // No entry, a component that is no directory, or one that may not be searched: no file can
      // be created there either.
      if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
        throw Refusal(cannot("open " + description, errno));
      }
      found.reset();
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      found = st;
      return path;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) throw Refusal(cannot("open " + description, errno));
    if (static_cast<std::size_t>(length) == link.size()) {
      throw Refusal(cannot("open " + description, ENAMETOOLONG));
    }
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') || path.find('/') == std::string::npos
               ? link
               : directory_of(path) + "/" + link;
  }
  throw Refusal(cannot("open " + description, ELOOP));
}

void refuse_protected(const FileIdentity& output, const ProtectedFiles& protected_files,
                      const std::string& description) {
  const Protection protection = protection_of(output, protected_files);
  // A terminal or /dev/null holds nothing that writing could lose: a table typed on a terminal may
  // have its report shown there.
  if (protection == Protection::table && !S_ISCHR(output.mode)) {
    throw Refusal(description + " is the table itself");
  }
  if (protection == Protection::standard_input) {
    throw Refusal(description + " is the file standard input reads from");
  }
}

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

// A name for the temporary file that no other run picks at the same moment: the process id, the
// clock and a try count, mixed.
std::string temporary_suffix(unsigned attempt) {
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
  return suffix;
}

// Creates a new temporary file beside `target`, exclusively: mode 0666 less the umask for a new
// output, 0600 for one that replaces a file until it is given that file's bits.
File create_temporary(const std::string& target, bool replacing, const std::string& role,
                      std::string& temporary) {
  const std::string directory = directory_of(target);
  const std::string stem = base_of(target).substr(0, temporary_stem);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary = directory + "/." + stem + "." + temporary_suffix(attempt);
    File file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     replacing ? 0600 : 0666));
    if (file.is_open()) return file;
    if (errno != EEXIST) break;
  }
  const int error_number = errno;
  temporary.clear();
  throw Refusal(cannot("create " + role + " in directory " + quoted(directory), error_number));
}

}  // namespace

std::string output_label(const std::string& name) {
  return name == "-" ? "standard output" : name;
}

std::string output_description(std::string_view role, const std::string& name) {
  const std::string role_text(role);
  return name == "-" ? role_text + " on standard output" : role_text + " " + quoted(name);
}

ReplacedFile::ReplacedFile(const std::string& name, std::string_view role,
                           const ProtectedFiles& protected_files, std::size_t capacity)
    : description_(output_description(role, name)) {
  const std::string role_text(role);
  const std::string label = output_label(name);
  if (name == "-") {
    File out(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!out.is_open()) throw Refusal(cannot("write " + description_, errno));
    const FileIdentity identity = identity_of(out.fd(), label);
    refuse_protected(identity, protected_files, description_);
    file_.emplace(std::move(out), may_block(identity), label, capacity);
    return;
  }
  std::optional<struct stat> found;
  target_ = follow_links(name, description_, found);
  if (found && S_ISDIR(found->st_mode)) throw Refusal(cannot("write " + description_, EISDIR));
  if (found) {
    replaces_ = identity_from(*found);
    refuse_protected(*replaces_, protected_files, description_);
  }

  if (found && !S_ISREG(found->st_mode)) {
    File file = open_direct(target_, description_);
    // The file opened may not be the one examined, should the name have changed in between; its
    // kind is the opened one's too.
    const FileIdentity identity = identity_of(file.fd(), label);
    refuse_protected(identity, protected_files, description_);
    clear_nonblocking(file.fd(), label);
    file_.emplace(std::move(file), may_block(identity), label, capacity);
    return;
  }
  File file = create_temporary(target_, found.has_value(), role_text, temporary_);
  try {
    if (found && ::fchmod(file.fd(), found->st_mode & 07777) != 0) {
      const int error_number = errno;
      throw Refusal(cannot("create " + role_text + " in directory " + quoted(directory_of(target_)),
                           error_number));
    }
    // A file made new for this run (O_EXCL): a regular one, which never makes the tool wait.
    file_.emplace(std::move(file), false, label, capacity);
  } catch (...) {
    // No destructor runs for a file not fully made: the temporary file goes here.
    ::unlink(temporary_.c_str());
    temporary_.clear();
    throw;
  }
}

ReplacedFile::~ReplacedFile() {
  file_.reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacedFile::finish() {
  if (!temporary_.empty()) file_->sync();
  file_->close();
}

void ReplacedFile::put_in_place() {
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw Refusal(cannot("replace " + description_, errno));
  }
  temporary_.clear();
}

}  // namespace vorndal
