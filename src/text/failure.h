#pragma once
// The failure kinds of the tool. Every failure is raised where it is found and travels, unhandled,
// to the run control's single handler, which shows the one failure message for all of them.

#include <stdexcept>

namespace vorndal {

/// Common base of every failure of the tool. The text is for tests and debugging only; the user
/// never sees it.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

/// A text that does not begin, after its blanks, with a well-formed number in range.
class BadNumber : public Failure {
 public:
  BadNumber() : Failure("malformed or out-of-range number") {}
};

/// The system refused to deliver bytes (a read error; reading a directory is one).
class ReadError : public Failure {
 public:
  using Failure::Failure;
};

/// The system stored fewer bytes than asked (a full disk, a closed pipe) or refused to close.
class WriteError : public Failure {
 public:
  using Failure::Failure;
};

/// A keyboard interrupt or a termination request arrived. Not a `Failure`: the run ends without
/// the failure message.
class Interrupted {};

}  // namespace vorndal
