#include "command_line/output_files.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "command_line/command_failures.h"

namespace vorndal {

namespace {

// Removes `path` from the directory `directory`, trying again after a failure, as a removal that
// fails once may not fail twice. Returns 0 once it is gone (also when someone else removed it),
// else the last try's errno.
int remove_path(int directory, const std::string& path) {
  int error_number = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::unlinkat(directory, base_of(path).c_str(), 0) == 0) return 0;
    error_number = errno;
    if (error_number == ENOENT) return 0;
  }
  return error_number;
}

// Makes another name for the file `target` of the directory `directory`, beside it, and returns
// it; empty when the link fails, with errno telling why.
std::string link_beside(int directory, const std::string& target) {
  for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
    std::string kept = temporary_path(target, attempt);
    if (::linkat(directory, base_of(target).c_str(), directory, base_of(kept).c_str(), 0) == 0) {
      return kept;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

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
  // From here until the run ends, the outputs' directories are held and locked; each name is
  // examined again under the lock, where another run may have replaced it meanwhile.
  const std::vector<OutputTarget> examined = directories_.open(targets);
  for (std::size_t i = 0; i < examined.size(); ++i) {
    const OutputTarget& target = examined[i];
    if (target.file) refuse_protected(*target.file, protected_files, target.description);
  }
  for (std::size_t i = 0; i < examined.size(); ++i) {
    files_.emplace_back(examined[i], protected_files, capacity, directories_.descriptor(i));
  }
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
    // Nothing is renamed unless every output, written through or replaced, is complete and on
    // disk: a run with an output short of that has failed, and its other outputs must not pass.
    if (!file.finished()) throw Refusal(file.unfinished_diagnostic());
    if (!file.temporary_.empty()) steps.push_back(Step{.file = &file});
  }
  // Drops the kept names of the steps from `first` on, whose earlier files stand under their own
  // names still; returns what stays, for the diagnostic.
  const auto drop_kept = [&](std::size_t first) {
    std::string left;
    for (std::size_t i = first; i < steps.size(); ++i) {
      if (steps[i].kept.empty()) continue;
      if (const int error_number = remove_path(steps[i].file->directory_, steps[i].kept);
          error_number != 0) {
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
    steps[i].kept = link_beside(file.directory_, file.target_);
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
    if (::renameat(file.directory_, base_of(file.temporary_).c_str(), file.directory_,
                   base_of(file.target_).c_str()) == 0) {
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
        if (const int removal_error = remove_path(step.file->directory_, target);
            removal_error != 0) {
          diagnostic +=
              "; " + cannot("remove the new " + step.file->role_ + " " + quoted(target) + " again",
                            removal_error);
        }
      } else if (::renameat(step.file->directory_, base_of(step.kept).c_str(),
                            step.file->directory_, base_of(target).c_str()) == 0) {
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

  const std::string left = drop_kept(0);
  // Every output is in place; the renames are on disk once their directories are.
  if (const std::string unsynced = directories_.sync_and_close(); !unsynced.empty()) {
    throw Refusal(unsynced + " (every output is in place)" + left);
  }
  if (!left.empty()) {
    // The earlier file stays under the name it was kept under.
    throw Refusal(left.substr(2) +
                  ", where the earlier file was kept until every output was in place");
  }
}

void OutputFiles::discard() {
  std::string left;
  for (ReplacedFile& file : files_) {
    file.file_.reset();
    if (file.temporary_.empty()) continue;
    if (const int error_number = remove_path(file.directory_, file.temporary_); error_number != 0) {
      left += (left.empty() ? "" : "; ") +
              cannot("remove temporary file " + quoted(file.temporary_), error_number);
    }
    file.temporary_.clear();
  }
  if (!left.empty()) throw Refusal(left);
}

}  // namespace vorndal
