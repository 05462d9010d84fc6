#include "dialogue/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace vorndal {

namespace {

struct CloseDirectory {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, CloseDirectory>;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The single entry of `directory` equal to `component` ignoring letter case, if there is one. A
// directory that is not there, or may be searched but not listed, has none: its entries can only
// be named exactly. Throws FileRefused placed at the directory when it cannot be listed otherwise,
// or its listing is cut short: a match missed would change the file the run uses.
std::optional<std::string> match_in(const std::string& directory, std::string_view component) {
  const char* const listed = directory.empty() ? "." : directory.c_str();
  const Directory dir(::opendir(listed));
  if (dir == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return std::nullopt;
    throw_system_failure<FileRefused>("opendir", Place{.file = listed});
  }
  std::optional<std::string> found;
  int matches = 0;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (equal_ignoring_case(entry->d_name, component)) {
      found = entry->d_name;
      ++matches;
    }
  }
  if (errno != 0) throw_system_failure<FileRefused>("readdir", Place{.file = listed});
  if (matches != 1) return std::nullopt;
  return found;
}

// Opens the table under `path`, recording the name it was found under; a closed file when it
// cannot be opened there.
TableFile open_named(const std::string& path, std::string_view name) {
  TableFile table;
  table.file = open_for_reading(path.c_str(), table.identity);
  table.opened_name = upper_case(name);
  return table;
}

}  // namespace

std::string find_path(std::string_view spelled) {
  std::string path;
  std::string directory;
  std::size_t start = 0;
  if (!spelled.empty() && spelled[0] == '/') {
    path = directory = "/";
    start = 1;
  }
  while (start <= spelled.size()) {
    std::size_t end = spelled.find('/', start);
    if (end == std::string_view::npos) end = spelled.size();
    const std::string_view component = spelled.substr(start, end - start);
    std::string candidate = directory + std::string(component);
    if (!component.empty() && component != "." && component != ".." && !exists(candidate)) {
      if (const auto entry = match_in(directory, component)) candidate = directory + *entry;
    }
    path = candidate;
    if (end == spelled.size()) break;
    directory = candidate + "/";
    start = end + 1;
  }
  return path;
}

TableFile open_table(const FileName& name, std::string_view path_variable,
                     const FileIdentity& standard_input) {
  if (name.normalised.empty()) throw BadName("no table name");
  if (is_console_name(name.normalised)) {
    TableFile table;
    table.identity = standard_input;
    table.opened_name = name.normalised;
    table.from_standard_input = true;
    return table;
  }
  if (is_device_name(name.normalised)) throw BadName("device is no table");

  if (names_its_place(name.spelled)) {
    TableFile table = open_named(find_path(name.spelled), name.spelled);
    if (!table.file.is_open()) throw FileRefused("table cannot be opened", errno);
    return table;
  }
  if (TableFile table = open_named(find_path(name.spelled), name.spelled); table.file.is_open()) {
    return table;
  }
  for (const std::string& joined : path_candidates(name.spelled, path_variable)) {
    if (TableFile table = open_named(find_path(joined), joined); table.file.is_open()) {
      return table;
    }
  }
  throw FileRefused("table not found", ENOENT);
}

File create_report(const FileName& name, const TableFile& table, const FileIdentity& answers,
                   FileIdentity& identity) {
  if (name.normalised.empty()) throw BadName("no report name");
  if (is_device_name(name.normalised)) throw BadName("device is no report");
  if (name.normalised == table.opened_name) throw FileRefused("report named as the table", 0);

  const std::string path = find_path(name.spelled);
  const Place place{.role = "report", .file = path};
  // Opened without emptying and without waiting for a reader, so that the checks below come first.
  File file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.is_open()) throw_system_failure<FileRefused>("open", place);
  const FileIdentity report = identity_of(file.fd(), place);
  switch (protection_of(report, {.table = table.identity, .standard_input = answers})) {
    case Protection::table:
      throw FileRefused("report is the table file", 0, place);
    case Protection::standard_input:
      throw FileRefused("report is the file standard input reads", 0, place);
    case Protection::baseline:  // the dialogue compares with none
    case Protection::none:
      break;
  }
  clear_nonblocking(file.fd(), place);
  if (report.is_regular() && ::ftruncate(file.fd(), 0) != 0) {
    throw_system_failure<FileRefused>("ftruncate", place);
  }
  identity = report;
  return file;
}

TemporaryReport::TemporaryReport() {
  for (int counter = 0; counter < 100; ++counter) {
    std::string name = "TEMP00$$.$$$";
    name[4] = static_cast<char>('0' + counter / 10);
    name[5] = static_cast<char>('0' + counter % 10);
    File file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.is_open()) {
      file_ = std::move(file);
      name_ = std::move(name);
      return;
    }
    if (errno != EEXIST) throw_system_failure<FileRefused>("open", Place{.file = name});
  }
  throw FileRefused("every temporary report name is taken", EEXIST);
}

TemporaryReport::~TemporaryReport() {
  if (!name_.empty()) ::unlink(name_.c_str());
}

void TemporaryReport::remove() {
  if (name_.empty()) return;
  while (::unlink(name_.c_str()) != 0) {
    if (errno != EINTR) throw_system_failure<FileRefused>("unlink", Place{.file = name_});
  }
  name_.clear();
}

}  // namespace vorndal
