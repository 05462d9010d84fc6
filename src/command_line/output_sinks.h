#pragma once
// Assembling a run's structured outputs: each output asked for whose row of the table of outputs
// makes a findings sink is one over its open file, so that no output's kind is named here. Each
// sink is placed at its output: memory that runs out while it is told a row, or writes its text,
// fails the run naming that output.

#include <memory>
#include <string>
#include <vector>

#include "command_line/options.h"
#include "command_line/output_files.h"
#include "command_line/output_landing.h"
#include "command_line/replaced_file.h"
#include "report/findings_sink.h"

namespace vorndal {

/// The outputs the arguments ask for, in the order of the table of outputs, which is the order
/// they are written and put in place: the report first.
std::vector<OutputRequest> requested_outputs(const CommandLine& command);

/// The findings sinks of a run, the structured outputs' and any other (the warnings).
class OutputSinks {
 public:
  /// Makes the sink of every output of `files` whose row of the output table has one, placed at
  /// its output as `targets` (those `files` was opened from) name it.
  OutputSinks(const std::vector<OutputTarget>& targets, OutputFiles& files);
  OutputSinks(const OutputSinks&) = delete;
  OutputSinks& operator=(const OutputSinks&) = delete;
  ~OutputSinks();

  /// Adds `sink`, which is no output's and must outlive this, after the outputs' sinks.
  void add(FindingsSink& sink);

  /// Every sink, for the findings to tell.
  const std::vector<FindingsSink*>& sinks() const { return sinks_; }
  /// True when a sink asks to be told the source files as well as the rows.
  bool need_files() const { return need_files_; }
  /// Whether one of them is told the rows below the threshold.
  bool need_below() const { return need_below_; }

  /// Tells each output's sink the run's facts and finishes its file, in the order of the table of
  /// outputs. Throws what writing throws, and OutOfMemory placed at the output.
  void finish(const RunFacts& facts);

 private:
  struct Structured;
  std::vector<std::unique_ptr<Structured>> structured_;
  std::vector<FindingsSink*> sinks_;
  bool need_files_ = false;
  bool need_below_ = false;
};

}  // namespace vorndal
