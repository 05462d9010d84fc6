#pragma once
// Test doubles for the byte streams and sinks: bytes held in memory, cut where a test chooses.
// Used by the tests, the fuzz targets and the micro-benchmarks; needs no test framework.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_stream.h"

namespace vorndal {

/// Delivers bytes held in memory, which it does not copy and which must outlive it, in pieces whose
/// sizes cycle through `pieces` (all > 0), so that tests can cut a stream at chosen places.
class MemoryStream final : public ByteStream {
 public:
  explicit MemoryStream(std::string_view bytes, std::vector<std::size_t> pieces = {});
  std::size_t read(char* to, std::size_t n) override;

 private:
  std::string_view rest_;
  std::vector<std::size_t> pieces_;
  std::size_t next_piece_ = 0;
};

/// Appends every byte it is given to `text`.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace vorndal
