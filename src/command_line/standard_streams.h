#pragma once
// The three standard descriptors as the command line found them. One that was closed is held open
// on /dev/null for the rest of the run, so that no file the run opens takes its number and is then
// read or written as that stream (a table opened as descriptor 1 would be taken for standard
// output); every use of a standard stream asks here whether it was closed, and a closed one is
// named as closed rather than written to.

#include <array>
#include <string_view>

#include "text/file_descriptor.h"

namespace vorndal {

class StandardStreams {
 public:
  /// Reads the identity of standard input, output and error, then holds each closed one open on
  /// /dev/null. Throws FileRefused placed at the stream's name ("standard output") when an open
  /// one's identity cannot be read, or when /dev/null cannot be opened in a closed one's place.
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  /// The identity of descriptor `fd` (0, 1 or 2) as found: mode 0 when it was closed.
  const FileIdentity& identity(int fd) const { return identities_.at(static_cast<unsigned>(fd)); }
  /// True when descriptor `fd` (0, 1 or 2) was closed when the run started.
  bool closed(int fd) const { return identity(fd).mode == 0; }

 private:
  std::array<FileIdentity, 3> identities_;
  std::array<File, 3> stand_ins_;  // /dev/null in place of a closed one
};

/// "standard input", "standard output", "standard error" for descriptors 0, 1 and 2.
std::string_view standard_stream_name(int fd);

}  // namespace vorndal
