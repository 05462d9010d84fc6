/*
 * Turns the command line's outputs into requests, then wraps each structured output's findings
 * sink so that running out of memory inside it is placed at that output. The constructor pairs
 * sinks with files already open and gathers what they need to be told. Findings then reach them
 * through one list of sinks, and finishing closes each file after its sink's last call.
 */
#include "command_line/output_sinks.h"

#include <span>
#include <utility>

#include "run/output_table.h"
#include "text/failure.h"

namespace vorndal {

namespace {

// An output's sink with its place: what it is told goes on to it, and memory running out while it
// is told is placed at the output.
class PlacedSink final : public FindingsSink {
 public:
  PlacedSink(std::unique_ptr<FindingsSink> sink, Place place)
      : sink_(std::move(sink)), place_(std::move(place)) {}

  void row(const FoundRow& row) override {
    placing_memory_failure(place_, [&] { sink_->row(row); });
  }
  void below(const FoundRow& row) override {
    placing_memory_failure(place_, [&] { sink_->below(row); });
  }
  void fell_below(const FoundRow& row) override {
    placing_memory_failure(place_, [&] { sink_->fell_below(row); });
  }
  void source_file(const SourceFileRecord& file) override {
    placing_memory_failure(place_, [&] { sink_->source_file(file); });
  }
  void gone(const GoneRow& row) override {
    placing_memory_failure(place_, [&] { sink_->gone(row); });
  }
  void finish(const RunFacts& facts) override {
    placing_memory_failure(place_, [&] { sink_->finish(facts); });
  }

 private:
  std::unique_ptr<FindingsSink> sink_;
  Place place_;
};

}  // namespace

// Held by pointer, so that the address of `sink` put in `sinks_` stays good when `structured_`
// grows.
struct OutputSinks::Structured {
  ReplacedFile* file;
  PlacedSink sink;
};

std::vector<OutputRequest> requested_outputs(const CommandLine& command) {
  std::vector<OutputRequest> outputs;
  const std::span<const OutputKind> kinds = output_kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // Both tables share one index: entry i of the command's outputs belongs to kind i.
    if (command.outputs[i]) {
      outputs.push_back({.role = std::string(kinds[i].role), .name = *command.outputs[i]});
    }
  }
  return outputs;
}

OutputSinks::OutputSinks(const std::vector<OutputTarget>& targets, OutputFiles& files) {
  for (const OutputKind& kind : output_kinds()) {
    if (kind.make_sink == nullptr) continue;
    ReplacedFile* const file = files.find(kind.role);
    if (file == nullptr) continue;
    Place place;
    for (const OutputTarget& target : targets) {
      if (target.role == kind.role) place = target.place;
    }
    structured_.push_back(std::make_unique<Structured>(Structured{
        .file = file,
        .sink = PlacedSink(
            placing_memory_failure(place, [&] { return kind.make_sink(file->output(), place); }),
            place)}));
    sinks_.push_back(&structured_.back()->sink);
    need_files_ = need_files_ || kind.needs_files;
    need_below_ = need_below_ || kind.needs_below;
  }
}

// Defined here because destroying the held pointers needs the complete `Structured`.
OutputSinks::~OutputSinks() = default;

void OutputSinks::add(FindingsSink& sink) {
  sinks_.push_back(&sink);
}

// Sinks given to `add` are not told the facts here.
void OutputSinks::finish(const RunFacts& facts) {
  for (const std::unique_ptr<Structured>& output : structured_) {
    // The sink goes first, since it may still write text and the file's own finish closes it. A
    // throw from either leaves this output and those after it unfinished.
    output->sink.finish(facts);
    output->file->finish();
  }
}

}  // namespace vorndal
