#pragma once
// Text the command line holds back until the run is complete and every output is in place: the
// warnings of -w, found row by row as the scan reads the table and told only at the end. The one
// interface they go through, so that a holder that keeps them in a file beyond a bound (a spool)
// can stand in for the one in memory without a change elsewhere.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "text/byte_stream.h"
#include "text/failure.h"
#include "text/output.h"
#include "text/spool.h"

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

/// Holds the text in memory, for tests and small texts: it grows with what it is told.
class TextHeldInMemory final : public HeldText {
 public:
  void append(std::string_view text) override { text_ += text; }
  bool empty() const override { return text_.empty(); }
  void write_to(ByteSink& sink) override { sink.write(text_); }

 private:
  std::string text_;
};

/// Holds the text in a spool: in memory up to its bound, then in an unnamed temporary file, so that
/// a huge table's warnings take no more memory than a small one's. Its failures are placed at
/// `place`.
class SpooledText final : public HeldText {
 public:
  explicit SpooledText(Place place) : spool_(std::move(place)) {}
  void append(std::string_view text) override { spool_.append(text); }
  bool empty() const override { return spool_.empty(); }
  void write_to(ByteSink& sink) override {
    Output out(sink, piece);
    spool_.copy_to(out);
    out.flush();
  }

 private:
  static constexpr std::size_t piece = std::size_t{64} * 1024;
  Spool spool_;
};

}  // namespace vorndal
