#pragma once
// The failures the command line finds itself, in what it was given or in the files it was told to
// use. Only the place that finds one knows which file and which step it concerns, so each is raised
// with its diagnostic already worded.

#include <cstring>
#include <string>
#include <string_view>

#include "text/failure.h"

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

/// `text` in single quotes, as diagnostics name what they are about: 'out.rpt'.
inline std::string quoted(std::string_view text) {
  std::string result = "'";
  result += text;
  result += '\'';
  return result;
}

/// "cannot " + `action` + ": " + the system's reason for `error_number`.
inline std::string cannot(const std::string& action, int error_number) {
  return "cannot " + action + ": " + std::strerror(error_number);
}

}  // namespace vorndal
