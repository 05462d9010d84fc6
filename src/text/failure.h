#pragma once
// The failure kinds of the tool. Every failure is raised where it is found and travels, unhandled,
// to the one handler of the front end that started the run: the dialogue shows its one failure
// message for all of them, the command line a diagnostic built from what the failure carries.
//
// The catalogue of every kind, each with the floor it lives on (a kind that only one floor can
// find lives there, deriving from one of those below):
// - here: Failure (the base), ReadPastEnd, NothingToRead, BadNumber, SystemFailure with ReadError,
//   WriteError and FileRefused, OutOfMemory; Interrupted, which is no Failure;
// - src/filter/profile.h: CounterOverflow; src/filter/table_checks.h: NotATable,
//   TableByteOrderMark, NoTotalsLine;
// - src/report/baseline.h: BadBaseline, BaselineThresholdAbove;
// - src/dialogue/name_rules.h: BadName;
// - src/command_line/command_failures.h: Refusal, UsageError, BadOptionValue.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vorndal {

/// Where a failure arose: the role of the file it concerns in the run ("table", "baseline", or an
/// output's role from the table of outputs: "report", "summary", "page"; the dialogue gives its
/// own), the file as the user gave it ("standard input" and "standard output" for those, with
/// `standard_stream` set, so that a file that happens to bear such a name is never taken for the
/// stream; empty when it concerns no file), and for the table the number of the line it arose on
/// (0 when none). Set where the stream, sink or file is made, so that a diagnostic is worded from
/// the role and never found by comparing names.
struct Place {
  std::string role = {};
  std::string file = {};
  std::uint64_t line = 0;
  bool standard_stream = false;
};

/// The place of the file `name` in `role`; "-" stands for the standard stream `standard_name`
/// ("standard input", "standard output").
inline Place named_place(std::string_view role, std::string_view name,
                         std::string_view standard_name) {
  if (name == "-") {
    return Place{
        .role = std::string(role), .file = std::string(standard_name), .standard_stream = true};
  }
  return Place{.role = std::string(role), .file = std::string(name)};
}

/// The same place at line `line`.
inline Place at_line(Place place, std::uint64_t line) {
  place.line = line;
  return place;
}

/// Common base of every failure of the tool. `what()` is a short description for tests and
/// debugging; a diagnostic is built from the fields of the kind and its place, not from it.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& what, Place place = {})
      : std::runtime_error(what), place_(std::move(place)) {}
  const Place& place() const { return place_; }

 private:
  Place place_;
};

/// `read_line` was called when the source holds no further line.
class ReadPastEnd : public Failure {
 public:
  ReadPastEnd() : Failure("read past the end of the source") {}
};

/// A number was asked for in a text that is empty or holds only blanks.
class NothingToRead : public Failure {
 public:
  NothingToRead() : Failure("no number in an empty text") {}
};

/// A text that does not begin, after its blanks, with a well-formed number in range. Carries the
/// whole text that was read, and whether the number was well-formed but outside -32768..32767.
class BadNumber : public Failure {
 public:
  explicit BadNumber(std::string_view text = {}, bool out_of_range = false, Place place = {})
      : Failure("malformed or out-of-range number", std::move(place)),
        text_(text),
        out_of_range_(out_of_range) {}
  const std::string& text() const { return text_; }
  bool out_of_range() const { return out_of_range_; }

 private:
  std::string text_;
  bool out_of_range_;
};

/// A failure the system reported. Carries its errno value (0 when the tool itself refused).
class SystemFailure : public Failure {
 public:
  SystemFailure(const std::string& what, int error_number, Place place = {})
      : Failure(what, std::move(place)), error_number_(error_number) {}
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

/// The system refused to deliver bytes (a read error; reading a directory is one).
class ReadError : public SystemFailure {
 public:
  using SystemFailure::SystemFailure;
};

/// The system stored fewer bytes than asked (a full disk, a closed pipe) or refused to close.
class WriteError : public SystemFailure {
 public:
  using SystemFailure::SystemFailure;
};

/// A file that cannot be found, opened, examined or created, or that must not be used (a report
/// that is the table itself).
class FileRefused : public SystemFailure {
 public:
  using SystemFailure::SystemFailure;
};

/// Memory ran out while the file of `place` was being read or written: a failure of the run, told
/// as such, never a crash.
class OutOfMemory : public Failure {
 public:
  explicit OutOfMemory(Place place) : Failure("out of memory", std::move(place)) {}
};

/// Runs `work`, turning a std::bad_alloc it throws into OutOfMemory placed at `place`; a failure
/// that is placed already goes on as it is.
template <class Work>
decltype(auto) placing_memory_failure(const Place& place, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(place);
  }
}

/// Throws `Kind` for the system call `call` that just failed, with errno as it stands; its
/// description reads "read: Is a directory". `place` names the file the call concerns.
template <class Kind>
[[noreturn]] void throw_system_failure(const char* call, Place place = {}) {
  const int error_number = errno;
  throw Kind(std::string(call) + ": " + std::strerror(error_number), error_number,
             std::move(place));
}

/// A keyboard interrupt or a termination request arrived. Not a `Failure`: the run ends without a
/// failure message. Carries the signal that arrived (SIGINT, SIGTERM, SIGHUP).
class Interrupted {
 public:
  explicit Interrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

}  // namespace vorndal
