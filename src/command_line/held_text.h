#pragma once
// Text the command line holds back until the run is complete and every output is in place: the
// warnings of -w, found row by row as the scan reads the table and told only at the end. The one
// interface they go through, so that a holder that keeps them in a file beyond a bound (a spool)
// can stand in for the one in memory without a change elsewhere.

#include <string>
#include <string_view>

#include "text/byte_stream.h"

namespace vorndal {

/// Text appended piece by piece and handed on whole, in order, once.
class HeldText {
 public:
  virtual ~HeldText() = default;
  /// Holds `text` after what is held. Throws what holding it throws (out of memory).
  virtual void append(std::string_view text) = 0;
  /// True when nothing is held.
  virtual bool empty() const = 0;
  /// Hands everything held to `sink`, in order. Throws what the sink throws.
  virtual void write_to(ByteSink& sink) = 0;
};

/// Holds the text in memory. It grows with the rows it is told: this is the seam where a spool to
/// a temporary file (src/text/spool.h) is to stand, so that a huge table's warnings stay bounded.
class TextHeldInMemory final : public HeldText {
 public:
  void append(std::string_view text) override { text_ += text; }
  bool empty() const override { return text_.empty(); }
  void write_to(ByteSink& sink) override { sink.write(text_); }

 private:
  std::string text_;
};

}  // namespace vorndal
