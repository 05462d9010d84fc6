/*
 * Turns the names a user types into open files. `normalise_name` comes first; `open_table` takes
 * its result and records the opened file's name, device and inode, and `create_report` compares
 * the report with these so that it does not empty the table it is made from. Both look names up
 * through `find_path`, which forgives differences of letter case. Refusals are thrown: `BadName`
 * for the name itself, `FileRefused` for what the file system says.
 */
#include "run/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace vorndal {

namespace {

// Bounds the answer as typed, its spaces included, and each path joined from a search directory.
constexpr std::size_t longest_name = 64;

constexpr std::string_view console_names[] = {"CON:", "KBD:", "STI:"};
constexpr std::string_view device_names[] = {
    "CON:", "KBD:", "STI:", "AUX:", "LST:", "STO:", "ERR:"};

bool is_one_of(std::string_view name, const auto& names) {
  for (const std::string_view n : names) {
    if (name == n) return true;
  }
  return false;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

// Folds ASCII letters only, so other bytes must be equal as they stand.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Uses `lstat`, so a symbolic link counts as existing even when its target does not, and its
// spelling is kept.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The single entry of `directory` equal to `component` ignoring letter case, if there is one.
std::optional<std::string> match_in(const std::string& directory, std::string_view component) {
  // An empty directory stands for the first component of a relative path, which is looked up in
  // the current directory.
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (equal_ignoring_case(entry->d_name, component)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  // Two candidates are as bad as none: with "Data.txt" and "DATA.TXT" present, "data.txt" picks
  // neither and keeps its spelling.
  if (matches != 1) return std::nullopt;
  return found;
}

// The path of the entry that `spelled` names, each component matched exactly or else ignoring
// letter case. A component that matches nothing keeps its spelling, so the path names a file that
// does not exist (yet).
std::string find_path(std::string_view spelled) {
  std::string path;
  std::string directory;
  std::size_t start = 0;
  if (!spelled.empty() && spelled[0] == '/') {
    path = directory = "/";
    start = 1;
  }
  // "src/data.txt" first settles "src", then looks for "data.txt" in "src/" as it was matched. The
  // test is `<=` so that a trailing slash gives one last, empty component, which leaves the slash
  // on the path.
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

// Opens a file for reading without waiting for a writer, then reads it normally.
File open_for_reading(const std::string& path) {
  File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) return file;
  struct stat st {};
  // A directory can be opened for reading, so it has to be turned away here; an empty `File` tells
  // the caller so.
  if (::fstat(file.fd(), &st) != 0 || S_ISDIR(st.st_mode)) return File();
  // Non-blocking mode served the opening alone; left on, a read from a pipe with no data yet would
  // fail instead of waiting.
  const int flags = ::fcntl(file.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) return File();
  return file;
}

// Keeps the name in upper case because `create_report` compares it with a normalised name.
TableFile opened(File file, std::string_view name) {
  TableFile table;
  struct stat st {};
  ::fstat(file.fd(), &st);
  table.device = st.st_dev;
  table.inode = st.st_ino;
  table.file = std::move(file);
  table.opened_name = upper(name);
  return table;
}

}  // namespace

// Drops spaces anywhere in the answer: "my table.txt" gives `spelled` "mytable.txt", used for the
// file system, and `normalised` "MYTABLE.TXT", used for comparisons and device names.
FileName normalise_name(std::string_view answer) {
  if (answer.size() > longest_name) throw BadName("name longer than 64 characters");
  FileName name;
  for (const char c : answer) {
    if (c != ' ') name.spelled.push_back(c);
  }
  name.normalised = upper(name.spelled);
  for (const char c : name.normalised) {
    // Unsigned, so that bytes from 128 up are not taken for control characters and non-ASCII names
    // pass.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127 ||
        std::string_view("\"+,;<=>[]|").find(c) != std::string_view::npos) {
      throw BadName("name holds a character no file name may hold");
    }
  }
  return name;
}

TableFile open_table(const FileName& name, std::string_view path_variable) {
  if (name.normalised.empty()) throw BadName("no table name");
  // Standard input is already open, so `file` stays empty and the flag tells the caller where to
  // read. Its device and inode are still recorded, since it may be redirected from a file that the
  // report then names.
  if (is_one_of(name.normalised, console_names)) {
    TableFile table;
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) == 0) {
      table.device = st.st_dev;
      table.inode = st.st_ino;
    }
    table.opened_name = name.normalised;
    table.from_standard_input = true;
    return table;
  }
  if (is_one_of(name.normalised, device_names)) throw BadName("device is no table");

  // A name that carries a path or a drive is tried just where it points; the search path is for
  // bare names.
  if (name.spelled.find_first_of(":/\\") != std::string::npos) {
    File file = open_for_reading(find_path(name.spelled));
    if (!file.is_open()) throw FileRefused("table cannot be opened");
    return opened(std::move(file), name.spelled);
  }
  if (File file = open_for_reading(find_path(name.spelled)); file.is_open()) {
    return opened(std::move(file), name.spelled);
  }
  // Directories may be parted by ";" or ":", and empty ones are skipped. The first that yields a
  // readable file wins, after the current directory has failed above.
  std::size_t start = 0;
  while (start <= path_variable.size()) {
    std::size_t end = path_variable.find_first_of(";:", start);
    if (end == std::string_view::npos) end = path_variable.size();
    const std::string_view directory = path_variable.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    std::string joined(directory);
    if (joined.back() != '/' && joined.back() != '\\') joined.push_back('/');
    joined += name.spelled;
    // An overlong path is passed over rather than refused: a directory of 60 characters with
    // "T.TXT" makes 66, and the search goes on.
    if (joined.size() > longest_name) continue;
    if (File file = open_for_reading(find_path(joined)); file.is_open()) {
      return opened(std::move(file), joined);
    }
  }
  throw FileRefused("table not found");
}

File create_report(const FileName& name, const TableFile& table) {
  if (name.normalised.empty()) throw BadName("no report name");
  if (is_one_of(name.normalised, device_names)) throw BadName("device is no report");
  // Refuses by name before anything is created, whatever the letter case, even where the two
  // spellings would be different files.
  if (name.normalised == table.opened_name) throw FileRefused("report named as the table");

  const std::string path = find_path(name.spelled);
  // Opened without emptying and without waiting for a reader, so that the check below comes first.
  File file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.is_open()) throw FileRefused("report cannot be created");
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) throw FileRefused("report cannot be examined");
  // Device and inode together identify a file, so this catches the table reached by another path,
  // a hard link or a symbolic link.
  if (st.st_dev == table.device && st.st_ino == table.inode) {
    throw FileRefused("report is the table file");
  }
  const int flags = ::fcntl(file.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw FileRefused("report cannot be set up");
  }
  // Only a regular file has contents to empty; `ftruncate` would fail on a pipe or a terminal,
  // which may well be the report.
  if (S_ISREG(st.st_mode) && ::ftruncate(file.fd(), 0) != 0) {
    throw FileRefused("report cannot be emptied");
  }
  return file;
}

// Tries "TEMP00$$.$$$" to "TEMP99$$.$$$" in the current directory; counter 7 gives "TEMP07$$.$$$".
// `O_EXCL` makes the test for a taken name and the creation one step, so two runs cannot get the
// same file.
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
    // Only a taken name is worth another try; a failure such as a directory without write
    // permission ends the search at once.
    if (errno != EEXIST) throw FileRefused("temporary report cannot be created");
  }
  throw FileRefused("every temporary report name is taken");
}

// The name is relative, so the current directory must still be the one the file was created in.
TemporaryReport::~TemporaryReport() {
  if (!name_.empty()) ::unlink(name_.c_str());
}

}  // namespace vorndal
