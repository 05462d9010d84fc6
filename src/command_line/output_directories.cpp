#include "command_line/output_directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "command_line/command_failures.h"
#include "command_line/diagnostics.h"
#include "command_line/replaced_file.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// How long a run waiting for a lock pauses between two tries.
constexpr long lock_poll_ns = 10'000'000;

struct DirectoryCloser {
  void operator()(DIR* listing) const {
    // A listing read already: a failure to close it loses nothing.
    static_cast<void>(::closedir(listing));
  }
};
using Listing = std::unique_ptr<DIR, DirectoryCloser>;

bool alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Takes the lock of `directory`, waiting for the run that holds it with interrupts let in. Returns
// false on a file system that has no locks. `said` tells whether the run said it waits already.
bool lock(const File& directory, const std::string& description, const std::string& name,
          const std::string& path, bool& said) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (::flock(directory.fd(), LOCK_EX | LOCK_NB) == 0) return true;
    const int error_number = errno;
    if (error_number == ENOLCK || error_number == EOPNOTSUPP) return false;
    if (error_number == EINTR) continue;
    if (error_number != EWOULDBLOCK) {
      throw Refusal(
          cannot("lock the directory " + quoted(path) + " of " + description, error_number));
    }
    if (!said &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(lock_patience_ms)) {
      tell_text("vorndal-filter: waiting for another run writing " + quoted(name) + "\n");
      said = true;
    }
    pause_for_interrupts(lock_poll_ns);
  }
}

// Removes from the locked `directory` the temporary files that runs which never finished left
// beside the outputs named `names`: regular files of the user's, named as a temporary file of
// one of them. Says so in a warning line each. Throws Refusal when the directory cannot be listed.
void remove_leftovers(const File& directory, const std::string& path,
                      const std::string& description, const std::vector<std::string>& names) {
  const auto refuse = [&](int error_number) {
    throw Refusal(
        cannot("list the directory " + quoted(path) + " of " + description, error_number));
  };
  File copy(::openat(directory.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!copy.is_open()) refuse(errno);
  const Listing listing(::fdopendir(copy.fd()));
  if (!listing) refuse(errno);
  static_cast<void>(copy.release());  // the listing's now
  std::vector<std::string> leftovers;
  for (;;) {
    errno = 0;
    const dirent* const entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno != 0) refuse(errno);
      break;
    }
    const std::string entry_name = entry->d_name;
    if (std::any_of(names.begin(), names.end(), [&](const std::string& output) {
          return temporary_name_of(entry_name, output);
        })) {
      leftovers.push_back(entry_name);
    }
  }
  for (const std::string& leftover : leftovers) {
    struct stat st {};
    if (::fstatat(directory.fd(), leftover.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;  // gone meanwhile, or not this user's to remove
    }
    const std::string shown = quoted(path + "/" + leftover);
    if (::unlinkat(directory.fd(), leftover.c_str(), 0) == 0) {
      tell_text("vorndal-filter: warning: removed " + shown +
                ", left by a run that did not finish\n");
    } else if (errno != ENOENT) {
      tell_text("vorndal-filter: warning: " +
                cannot("remove " + shown + ", left by a run that did not finish", errno) + "\n");
    }
  }
}

// Examines `target` again relative to its locked directory `directory`: what stands under its
// name now, and whether the user may write it, as the shell's redirection would ask.
void examine_again(OutputTarget& target, int directory) {
  const std::string base = base_of(target.path);
  struct stat st {};
  if (::fstatat(directory, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) throw Refusal(cannot("open " + target.description, errno));
    target.file.reset();
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    throw Refusal("cannot replace " + target.description +
                  ": it changed while the run examined it (it is no regular file now)");
  }
  target.file = identity_from(st);
  if (::faccessat(directory, base.c_str(), W_OK, AT_EACCESS) != 0) {
    throw Refusal(cannot("write " + target.description, errno));
  }
}

}  // namespace

bool temporary_name_of(const std::string& name, const std::string& output) {
  std::string stem(1, '.');
  stem.append(output, 0, temporary_stem);
  stem += '.';
  return name.size() == stem.size() + 8 && name.starts_with(stem) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     alphanumeric);
}

std::vector<OutputTarget> OutputDirectories::open(const std::vector<OutputTarget>& targets) {
  std::vector<OutputTarget> examined = targets;
  for (const OutputTarget& target : targets) {
    if (target.landing != OutputTarget::Landing::replaced || !target.directory) {
      of_target_.push_back(-1);
      continue;
    }
    const auto same = std::find_if(directories_.begin(), directories_.end(), [&](const auto& d) {
      return d.identity.same_file(*target.directory);
    });
    if (same != directories_.end()) {
      of_target_.push_back(static_cast<int>(same - directories_.begin()));
      continue;
    }
    const std::string path = directory_of(target.path);
    File file(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!file.is_open()) {
      throw Refusal(
          cannot("open the directory " + quoted(path) + " of " + target.description, errno));
    }
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) {
      throw Refusal(
          cannot("open the directory " + quoted(path) + " of " + target.description, errno));
    }
    if (!identity_from(st).same_file(*target.directory)) {
      throw Refusal("cannot write " + target.description + ": the way to its directory " +
                    quoted(path) + " changed while the run examined it");
    }
    of_target_.push_back(static_cast<int>(directories_.size()));
    directories_.push_back(Directory{.file = std::move(file),
                                     .identity = *target.directory,
                                     .path = path,
                                     .description = target.description,
                                     .name = target.place.file});
  }

  // One order for every run, so that two runs never each hold what the other waits for.
  std::vector<Directory*> in_order;
  for (Directory& directory : directories_) in_order.push_back(&directory);
  std::sort(in_order.begin(), in_order.end(), [](const Directory* a, const Directory* b) {
    return a->identity.device != b->identity.device ? a->identity.device < b->identity.device
                                                    : a->identity.inode < b->identity.inode;
  });
  bool said = false;
  for (Directory* directory : in_order) {
    directory->locked =
        lock(directory->file, directory->description, directory->name, directory->path, said);
  }

  // Without a lock, a temporary file may be another run's, still being written: it stays.
  for (std::size_t d = 0; d < directories_.size(); ++d) {
    if (!directories_[d].locked) continue;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (of_target_[i] == static_cast<int>(d)) names.push_back(base_of(targets[i].path));
    }
    remove_leftovers(directories_[d].file, directories_[d].path, directories_[d].description,
                     names);
  }
  for (std::size_t i = 0; i < examined.size(); ++i) {
    if (of_target_[i] >= 0) examine_again(examined[i], descriptor(i));
  }
  return examined;
}

int OutputDirectories::descriptor(std::size_t index) const {
  if (index >= of_target_.size() || of_target_[index] < 0) return -1;
  return directories_[static_cast<std::size_t>(of_target_[index])].file.fd();
}

std::string OutputDirectories::sync_and_close() {
  std::string failed;
  for (Directory& directory : directories_) {
    const auto note = [&](const std::string& action, int error_number) {
      failed += (failed.empty() ? "" : "; ") +
                cannot(action + " the directory " + quoted(directory.path) + " of " +
                           directory.description,
                       error_number);
    };
    if (::fsync(directory.file.fd()) != 0) note("sync", errno);
    // Closed here, so that a failure is told; after EINTR the descriptor is closed all the same.
    if (::close(directory.file.release()) != 0 && errno != EINTR) note("close", errno);
  }
  return failed;
}

}  // namespace vorndal
