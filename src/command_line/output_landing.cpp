#include "command_line/output_landing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_failures.h"

namespace vorndal {

namespace {

// How many links a name may pass through before it is taken as a loop, as the kernel counts.
constexpr int most_links = 40;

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

// The rule the kernel keeps for links where anyone may make them (fs.protected_symlinks), kept
// here whatever the system's setting, since these links are followed by hand: a link in a sticky
// directory that anyone may write to is followed only when it belongs to the user or to the
// directory's owner. Anyone else's link there may have been planted to make the run replace a file
// of the user's that the link names. Throws Refusal, naming the link.
void refuse_others_link(const std::string& link, const struct stat& found,
                        const std::string& description) {
  if (found.st_uid == ::geteuid()) return;
  const std::string directory = directory_of(link);
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) throw Refusal(cannot("open " + description, errno));
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  if (!shared || found.st_uid == st.st_uid) return;
  throw Refusal("cannot write " + description + ": the symbolic link " + quoted(link) +
                " in the sticky world-writable directory " + quoted(directory) +
                " belongs to another user");
}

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
    refuse_others_link(path, st, description);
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
    if (target.landing == OutputTarget::Landing::direct) return target;
  }
  // The directory a replaced output is made in, which the run holds open from here on and checks
  // against this identity (see OutputDirectories).
  struct stat directory {};
  if (::stat(directory_of(target.path).c_str(), &directory) == 0) {
    target.directory = identity_from(directory);
  } else if (!nothing_there(errno) || target.file) {
    throw Refusal(cannot("open " + target.description, errno));
  } else {
    target.directory_error = errno;
  }
  return target;
}

}  // namespace

bool nothing_there(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR || error_number == EACCES;
}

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

bool same_landing(const OutputTarget& a, const OutputTarget& b) {
  if (a.file || b.file) {
    // Writes to the null device are lost whoever makes them: no output there takes another's.
    return a.file && b.file && a.file->same_file(*b.file) && !a.file->discards_writes();
  }
  if (a.directory && b.directory) {
    return a.directory->same_file(*b.directory) && base_of(a.path) == base_of(b.path);
  }
  return a.path == b.path;
}

void refuse_protected(const FileIdentity& output, const ProtectedFiles& protected_files,
                      const std::string& description) {
  // The null device keeps nothing, so writing there loses nothing, whatever else reads it.
  if (output.discards_writes()) return;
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

}  // namespace vorndal
