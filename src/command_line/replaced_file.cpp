#include "command_line/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_failures.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// How many links a name may pass through before it is taken as a loop, as the kernel counts.
constexpr int most_links = 40;
// The part of the name that a temporary file's name repeats, so that it stays within NAME_MAX.
constexpr std::size_t temporary_stem = 200;
// How many names a temporary file is tried under before the directory is taken to refuse it.
constexpr unsigned temporary_attempts = 100;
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

// An error that says no file stands at a path, nor can be made there: no entry, a component that
// is no directory, or one that may not be searched.
bool nothing_there(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR || error_number == EACCES;
}

// The directories through which a name reaches the process's own descriptors: /proc/self/fd
// (where /dev/fd, /dev/stdout and /proc/PID/fd lead too) and /proc/thread-self/fd. Each entry
// there is a link that names the file a descriptor has open, which following it as a path would
// replace; the descriptor is written instead. Examined once, when a name first needs it.
class DescriptorDirectories {
 public:
  // The descriptor that `path` names as an entry of one of these directories, or -1. The entry
  // itself need not exist: a descriptor that is not open has none. Throws Refusal, citing
  // `description`, when a directory cannot be examined.
  int descriptor_named(const std::string& path, const std::string& description) {
    const std::string base = base_of(path);
    if (base.empty() || base.size() > 9 ||
        base.find_first_not_of("0123456789") != std::string::npos ||
        (base.size() > 1 && base[0] == '0')) {
      return -1;
    }
    if (!examined_) {
      for (const char* const directory : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat st {};
        if (::stat(directory, &st) == 0) {
          directories_.push_back(identity_from(st));
        } else if (!nothing_there(errno)) {
          throw Refusal(cannot("open " + description, errno));
        }
      }
      examined_ = true;
    }
    if (directories_.empty()) return -1;
    struct stat st {};
    if (::stat(directory_of(path).c_str(), &st) != 0) {
      if (nothing_there(errno)) return -1;
      throw Refusal(cannot("open " + description, errno));
    }
    for (const FileIdentity& directory : directories_) {
      if (directory.same_file(identity_from(st))) return std::stoi(base);
    }
    return -1;
  }

 private:
  bool examined_ = false;
  std::vector<FileIdentity> directories_;
};

// What a name leads to, symbolic links followed.
struct Followed {
  std::string path;                       // the path written
  std::optional<struct stat> found = {};  // what stands there, unless nothing or a descriptor
  int descriptor = -1;                    // the process's descriptor the name reaches, if one
  bool descriptor_open = false;
};

// Follows `name` through symbolic links to the path that would be written, stopping at an entry
// that stands for one of the process's descriptors. A file that is there but cannot be examined is
// refused, since it could be the table.
Followed follow_name(const std::string& name, const std::string& description,
                     DescriptorDirectories& directories) {
  std::string path = name;
  for (int links = 0; links <= most_links; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      const int error_number = errno;
      if (!nothing_there(error_number)) throw Refusal(cannot("open " + description, error_number));
      const int descriptor =
          error_number == ENOENT ? directories.descriptor_named(path, description) : -1;
      return Followed{.path = path, .descriptor = descriptor};
    }
    if (!S_ISLNK(st.st_mode)) return Followed{.path = path, .found = st};
    if (const int descriptor = directories.descriptor_named(path, description); descriptor >= 0) {
      return Followed{.path = path, .descriptor = descriptor, .descriptor_open = true};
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

// Makes `target` an output written through the process's descriptor `fd`.
void use_descriptor(OutputTarget& target, int fd, bool open, const StandardStreams& streams) {
  target.landing = OutputTarget::Landing::descriptor;
  target.descriptor = fd;
  if (fd <= 2 ? streams.closed(fd) : !open) {
    const std::string stream =
        fd <= 2 ? std::string(standard_stream_name(fd)) : "descriptor " + std::to_string(fd);
    throw Refusal("cannot write " + target.description + ": " + stream + " is closed");
  }
  target.file = fd <= 2 ? streams.identity(fd) : identity_of(fd, target.place);
}

OutputTarget locate(const OutputRequest& request, const StandardStreams& streams,
                    DescriptorDirectories& directories) {
  OutputTarget target{.role = request.role,
                      .description = output_description(request.role, request.name),
                      .place = named_place(request.role, request.name, "standard output")};
  if (request.name == "-") {
    use_descriptor(target, STDOUT_FILENO, true, streams);
    return target;
  }
  const Followed followed = follow_name(request.name, target.description, directories);
  target.path = followed.path;
  if (followed.descriptor >= 0) {
    use_descriptor(target, followed.descriptor, followed.descriptor_open, streams);
    return target;
  }
  if (followed.found) {
    if (S_ISDIR(followed.found->st_mode)) {
      throw Refusal(cannot("write " + target.description, EISDIR));
    }
    target.file = identity_from(*followed.found);
    target.landing = S_ISREG(followed.found->st_mode) ? OutputTarget::Landing::replaced
                                                      : OutputTarget::Landing::direct;
    return target;
  }
  struct stat directory {};
  if (::stat(directory_of(target.path).c_str(), &directory) == 0) {
    target.directory = identity_from(directory);
  } else if (!nothing_there(errno)) {
    throw Refusal(cannot("open " + target.description, errno));
  }
  return target;
}

// True when `a` and `b` would write the same file: the same file found, or the same name to be
// made in the same directory.
bool same_landing(const OutputTarget& a, const OutputTarget& b) {
  if (a.file || b.file) return a.file && b.file && a.file->same_file(*b.file);
  if (a.directory && b.directory) {
    return a.directory->same_file(*b.directory) && base_of(a.path) == base_of(b.path);
  }
  return a.path == b.path;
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
  // Read already, but replacing it would lose the earlier run that later runs compare with.
  if (protection == Protection::baseline) throw Refusal(description + " is the baseline itself");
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

// A name beside `target` for a temporary file that no other run picks at the same moment:
// ".NAME.XXXXXXXX", the eight letters and digits mixed from the process id, the clock and the try
// count `attempt`.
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

// Creates a new temporary file beside `target`, exclusively: mode 0666 less the umask for a new
// output, 0600 for one that replaces a file until it is given that file's bits. Throws Refusal
// naming the output that cannot be replaced, or the directory no new file can be made in.
File create_temporary(const OutputTarget& target, std::string& temporary) {
  const bool replacing = target.file.has_value();
  for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
    temporary = temporary_path(target.path, attempt);
    File file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     replacing ? 0600 : 0666));
    if (file.is_open()) return file;
    if (errno != EEXIST) break;
  }
  const int error_number = errno;
  temporary.clear();
  const std::string directory = quoted(directory_of(target.path));
  if (!replacing) {
    throw Refusal(cannot("create " + target.role + " in directory " + directory, error_number));
  }
  // The file is there, so its directory is too: a directory that has files but takes no new ones
  // is no directory of files (/proc, for one).
  if (nothing_there(error_number) && error_number != EACCES) {
    throw Refusal("cannot replace " + target.description +
                  ": not a regular file of a normal directory");
  }
  throw Refusal("cannot replace " + target.description + ": " +
                cannot("create a file in directory " + directory, error_number));
}

// Removes `path`, trying again after a failure, as a removal that fails once may not fail twice.
// Returns 0 once it is gone (also when someone else removed it), else the last try's errno.
int remove_path(const std::string& path) {
  int error_number = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::unlink(path.c_str()) == 0) return 0;
    error_number = errno;
    if (error_number == ENOENT) return 0;
  }
  return error_number;
}

// Makes another name for the file `target`, beside it, and returns it; empty when the link fails,
// with errno telling why.
std::string link_beside(const std::string& target) {
  for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
    std::string kept = temporary_path(target, attempt);
    if (::link(target.c_str(), kept.c_str()) == 0) return kept;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

std::string output_description(std::string_view role, const std::string& name) {
  const std::string role_text(role);
  return name == "-" ? role_text + " on standard output" : role_text + " " + quoted(name);
}

std::vector<OutputTarget> locate_outputs(const std::vector<OutputRequest>& requests,
                                         const StandardStreams& streams) {
  DescriptorDirectories directories;
  std::vector<OutputTarget> targets;
  for (const OutputRequest& request : requests) {
    targets.push_back(locate(request, streams, directories));
  }
  return targets;
}

ReplacedFile::ReplacedFile(const OutputTarget& target, const ProtectedFiles& protected_files,
                           std::size_t capacity)
    : role_(target.role), description_(target.description), target_(target.path) {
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
  File file = create_temporary(target, temporary_);
  replaces_ = target.file;
  try {
    if (target.file && ::fchmod(file.fd(), target.file->mode & 07777) != 0) {
      const int error_number = errno;
      throw Refusal(
          cannot("create " + target.role + " in directory " + quoted(directory_of(target_)),
                 error_number));
    }
    // A file made new for this run (O_EXCL): a regular one, which never makes the tool wait.
    file_.emplace(std::move(file), false, target.place, capacity);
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

void OutputFiles::open(const std::vector<OutputTarget>& targets,
                       const ProtectedFiles& protected_files, std::size_t capacity) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const OutputTarget& target = targets[i];
    if (target.file) refuse_protected(*target.file, protected_files, target.description);
    for (std::size_t earlier = 0; earlier < i; ++earlier) {
      if (same_landing(targets[earlier], target)) {
        throw Refusal(target.description + " is the " + targets[earlier].role + " itself");
      }
    }
  }
  for (const OutputTarget& target : targets) files_.emplace_back(target, protected_files, capacity);
}

ReplacedFile* OutputFiles::find(std::string_view role) {
  for (ReplacedFile& file : files_) {
    if (file.role_ == role) return &file;
  }
  return nullptr;
}

void OutputFiles::put_in_place() {
  // The outputs to rename, in order, each with the name its earlier file is kept under meanwhile.
  struct Step {
    ReplacedFile* file;
    std::string kept = {};
  };
  std::vector<Step> steps;
  for (ReplacedFile& file : files_) {
    if (!file.temporary_.empty()) steps.push_back(Step{.file = &file});
  }
  // Drops the kept names of the steps from `first` on, whose earlier files stand under their own
  // names still; returns what stays, for the diagnostic.
  const auto drop_kept = [&](std::size_t first) {
    std::string left;
    for (std::size_t i = first; i < steps.size(); ++i) {
      if (steps[i].kept.empty()) continue;
      if (const int error_number = remove_path(steps[i].kept); error_number != 0) {
        left += "; " + cannot("remove " + quoted(steps[i].kept), error_number);
      }
      steps[i].kept.clear();
    }
    return left;
  };

  // Only the last rename needs no way back.
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    const ReplacedFile& file = *steps[i].file;
    if (!file.replaces_) continue;  // nothing earlier to keep
    steps[i].kept = link_beside(file.target_);
    if (steps[i].kept.empty()) {
      const int error_number = errno;
      throw Refusal(cannot("keep the earlier " + file.role_ + " " + quoted(file.target_) +
                               " under a temporary name",
                           error_number) +
                    drop_kept(0));
    }
  }

  for (std::size_t i = 0; i < steps.size(); ++i) {
    ReplacedFile& file = *steps[i].file;
    if (::rename(file.temporary_.c_str(), file.target_.c_str()) == 0) {
      file.temporary_.clear();
      continue;
    }
    const int error_number = errno;
    std::string diagnostic = cannot("replace " + file.description_, error_number);
    // Put back what is in place already, the latest first.
    for (std::size_t back = i; back-- > 0;) {
      Step& step = steps[back];
      const std::string& target = step.file->target_;
      if (step.kept.empty()) {
        // No earlier file: the new one goes again.
        if (const int removal_error = remove_path(target); removal_error != 0) {
          diagnostic +=
              "; " + cannot("remove the new " + step.file->role_ + " " + quoted(target) + " again",
                            removal_error);
        }
      } else if (::rename(step.kept.c_str(), target.c_str()) == 0) {
        step.kept.clear();
      } else {
        const int rename_error = errno;
        diagnostic += "; " +
                      cannot("put back the earlier " + step.file->role_ + " " + quoted(target),
                             rename_error) +
                      ", which is kept as " + quoted(step.kept);
        step.kept.clear();  // it stays where it is, as the diagnostic says
      }
    }
    throw Refusal(diagnostic + drop_kept(i));
  }

  if (const std::string left = drop_kept(0); !left.empty()) {
    // Every output is in place; the earlier file stays under the name it was kept under.
    throw Refusal(left.substr(2) +
                  ", where the earlier file was kept until every output was in place");
  }
}

void OutputFiles::discard() {
  std::string left;
  for (ReplacedFile& file : files_) {
    file.file_.reset();
    if (file.temporary_.empty()) continue;
    if (const int error_number = remove_path(file.temporary_); error_number != 0) {
      left += (left.empty() ? "" : "; ") +
              cannot("remove temporary file " + quoted(file.temporary_), error_number);
    }
    file.temporary_.clear();
  }
  if (!left.empty()) throw Refusal(left);
}

}  // namespace vorndal
