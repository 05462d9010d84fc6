/*
 * Records what descriptors 0, 1 and 2 refer to, then fills each closed one with /dev/null.
 */
#include "command_line/standard_streams.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "text/failure.h"

namespace vorndal {

StandardStreams::StandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    identities_[static_cast<unsigned>(fd)] = standard_identity(fd, standard_stream_name(fd));
  }
  // The lowest free number is taken by each open, so the closed ones are filled in order.
  for (int fd = 0; fd < 3; ++fd) {
    if (!closed(fd)) continue;
    File stand_in(::open("/dev/null", O_RDWR));
    // With 0 and 2 closed, the opens must return 0, then 2.
    if (!stand_in.is_open() || stand_in.fd() != fd) {
      if (stand_in.is_open()) errno = EBADF;
      throw_system_failure<FileRefused>(
          "open /dev/null",
          Place{.file = std::string(standard_stream_name(fd)), .standard_stream = true});
    }
    stand_ins_[static_cast<unsigned>(fd)] = std::move(stand_in);
  }
}

std::string_view standard_stream_name(int fd) {
  switch (fd) {
    case 0:
      return "standard input";
    case 1:
      return "standard output";
    default:
      return "standard error";
  }
}

}  // namespace vorndal
