#pragma once
// The failures the command line finds itself, in what it was given or in the files it was told to
// use, and the pieces its diagnostics are worded from. A refusal is raised with its diagnostic
// already worded, since only the place that finds it knows which step it concerns; an option's bad
// value carries the option, and the handler words it.

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "text/failure.h"
#include "text/terminal_quoting.h"

namespace vorndal {

/// A refusal with its diagnostic, without the "vorndal-filter: " that the handler puts before it:
/// "threshold 'abc' is not a number", "report 'T.TBL' is the table itself".
class Refusal : public Failure {
 public:
  explicit Refusal(const std::string& diagnostic) : Failure(diagnostic) {}
  std::string diagnostic() const { return what(); }
};

/// Arguments that are not understood: an unknown option, a missing argument or operand. The
/// handler follows its diagnostic with the hint to ask for --help.
class UsageError : public Refusal {
 public:
  using Refusal::Refusal;
};

/// An option's value that the option does not take: the threshold's "abc", "-1", "4E4". Carries
/// the option as it was written ("-t", "--threshold"), the name diagnostics give its value
/// ("threshold"), the value as given and what is wrong with it.
class BadOptionValue : public Failure {
 public:
  enum class Problem { not_a_number, negative, too_large };
  BadOptionValue(std::string option, std::string name, std::string value, Problem problem)
      : Failure("bad value for " + option),
        option_(std::move(option)),
        name_(std::move(name)),
        value_(std::move(value)),
        problem_(problem) {}
  const std::string& option() const { return option_; }
  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  Problem problem() const { return problem_; }

 private:
  std::string option_;
  std::string name_;
  std::string value_;
  Problem problem_;
};

/// `text` in single quotes, as diagnostics name what they are about: 'out.rpt'; one that holds
/// what a terminal would obey quoted so that none of it reaches the terminal raw
/// (terminal_quoting.h): 'lf.tbl'$'\r'.
inline std::string quoted(std::string_view text) {
  return terminal_quoted(text);
}

/// "cannot " + `action` + ": " + the system's reason for `error_number`.
inline std::string cannot(const std::string& action, int error_number) {
  return "cannot " + action + ": " + std::strerror(error_number);
}

/// How a diagnostic names the file of `place` by its role: "table 'big.tbl'", "table on standard
/// input", "summary 'x.json'", "report on standard output".
inline std::string described(const Place& place) {
  if (place.standard_stream) return place.role + " on " + place.file;
  return place.role + " " + vorndal::quoted(place.file);
}

/// "big.tbl: ", "big.tbl:37: ": the place a failure names before what it says, the name quoted
/// only when it holds what a terminal would obey; nothing when it concerns no file.
inline std::string place_prefix(const Place& place) {
  if (place.file.empty()) return "";
  const std::string file = terminal_bare(place.file);
  if (place.line == 0) return file + ": ";
  return file + ":" + std::to_string(place.line) + ": ";
}

}  // namespace vorndal
