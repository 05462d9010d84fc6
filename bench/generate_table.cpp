// Writes a deterministic VORNDAL table for the benchmarks: routine rows with a spread of
// complexities, in file sections, padded to the asked size with what the scan copies or drops
// without counting (source-file lines of files without routines, file-level rows, repeated
// headings, empty lines).
//
//   generate_table [--routines=N] [--mix=classic|outputs] [--changed] OUT_FILE [SIZE_MB]
//
// The classic mix (the default) is 32,767 routine rows (the most a report can count), 11 to a
// file, most of them simple, a tail past 100: the tables of the scan's figures. The outputs mix is
// what the outputs' figures are taken on: about 6 routines to a file (1 to 11), complexities
// mostly 1-20 with a tail to 200. --routines sets the count for either. --changed writes the same
// table with 0.5% of the complexities changed (up or down, drawn apart from everything else, so
// that every other byte stays), from which an earlier run's summary is made to compare against.
// SIZE_MB 0 (the default) adds no padding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

unsigned next(unsigned below) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<unsigned>((state >> 33) % below);
}

// The changed copy's draws, apart from the table's, so that both tables share every other byte.
std::uint64_t change_state = 0xD1B54A32D192ED03u;

unsigned next_change(unsigned below) {
  change_state = change_state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<unsigned>((change_state >> 33) % below);
}

// Classic mix: most routines are simple; a tail passes 50 and a few pass 100.
int classic_complexity() {
  const unsigned roll = next(1000);
  if (roll < 700) return 1 + next(9);
  if (roll < 920) return 10 + next(20);
  if (roll < 985) return 30 + next(70);
  return 100 + next(400);
}

// Outputs mix: mostly 1-20, a tail to 200.
int outputs_complexity() {
  const unsigned roll = next(1000);
  if (roll < 600) return 1 + next(5);
  if (roll < 900) return 6 + next(15);
  if (roll < 980) return 21 + next(40);
  return 61 + next(140);
}

// One complexity in 200 moves, half of them down (when there is room) and half up.
int changed(int cmp) {
  if (next_change(200) != 0) return cmp;
  if (cmp > 1 && next_change(2) == 0) {
    return cmp - 1 - static_cast<int>(next_change(static_cast<unsigned>(std::min(cmp - 1, 5))));
  }
  return cmp + 1 + static_cast<int>(next_change(5));
}

void put(std::FILE* out, const std::string& line) {
  std::fputs(line.c_str(), out);
  std::fputs("\r\n", out);
}

std::string file_line(unsigned n) {
  char line[128];
  std::snprintf(line, sizeof line, "%-20s c    %5u %5u  %5u  %5u  %5u   %5u %3u %3u",
                ("src_" + std::to_string(n)).c_str(), next(50), next(3000), next(4000), next(500),
                next(900), next(5000), next(40), next(40));
  return line;
}

std::string routine_row(const char* name, int cmp) {
  char line[128];
  std::snprintf(line, sizeof line, "  %-13s%4d %4u    %4u %4u   %4u   %4u   %4u    %4u %2u  %2u",
                name, cmp, cmp + next(20), next(300), next(400), next(450), next(60), next(90),
                next(600), next(40), next(40));
  return line;
}

void headings(std::FILE* out) {
  put(out, "FILE NAME            EXT   PDIR  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT");
  put(out, "  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %");
  put(out, "");
}

}  // namespace

int main(int argc, char** argv) {
  long long routines = 32767;
  bool outputs_mix = false;
  bool change = false;
  const char* out_name = nullptr;
  const char* size_mb = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--routines=")) {
      routines = std::atoll(argv[i] + std::strlen("--routines="));
    } else if (arg == "--mix=outputs") {
      outputs_mix = true;
    } else if (arg == "--mix=classic") {
      outputs_mix = false;
    } else if (arg == "--changed") {
      change = true;
    } else if (!arg.starts_with("--") && out_name == nullptr) {
      out_name = argv[i];
    } else if (!arg.starts_with("--") && size_mb == nullptr) {
      size_mb = argv[i];
    } else {
      out_name = nullptr;
      break;
    }
  }
  if (out_name == nullptr || routines < 1) {
    std::fprintf(stderr,
                 "usage: generate_table [--routines=N] [--mix=classic|outputs] [--changed] "
                 "OUT_FILE [SIZE_MB]\n");
    return 2;
  }
  std::FILE* out = std::fopen(out_name, "wb");
  if (out == nullptr) return 1;
  const long long target = size_mb != nullptr ? std::atoll(size_mb) * 1000000LL : 0;
  // The classic mix has 11 routines to a file; the outputs mix 1 to 11, 6 on average.
  const long long per_file = outputs_mix ? 6 : 11;
  const long long files = (routines + per_file - 1) / per_file;
  // About 91.5 bytes a routine before padding (3 MB for the classic 32,767); padding is spread
  // evenly over the file sections.
  const long long unpadded = routines * 3000000LL / 32767;
  const long long padding_per_file = target > unpadded ? (target - unpadded) / files : 0;

  long long written = 0;
  unsigned file = 0;
  while (written < routines) {
    headings(out);
    put(out, file_line(file++));
    put(out, routine_row("global/file", 0));
    const long long in_file = outputs_mix ? 1 + next(11) : per_file;
    for (long long r = 0; r < in_file && written < routines; ++r, ++written) {
      const int cmp = outputs_mix ? outputs_complexity() : classic_complexity();
      put(out, routine_row(("routine_" + std::to_string(r)).c_str(), change ? changed(cmp) : cmp));
    }
    for (long long pad = 0; pad < padding_per_file;) {
      std::string line;
      switch (next(4)) {
        case 0:
          line = file_line(file++);
          break;
        case 1:
          line = routine_row("global/file", 0);
          break;
        case 2:
          line = "  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %";
          break;
        default:
          line = "";
          break;
      }
      put(out, line);
      pad += static_cast<long long>(line.size()) + 2;
    }
  }
  put(out, "  TOTALS       99999 99999   99999 99999  99999  99999  99999   99999");
  return std::fclose(out) == 0 ? 0 : 1;
}
