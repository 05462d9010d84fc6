// Writes a deterministic VORNDAL table for the benchmarks: 32,767 routine rows (the most a report
// can count) with a realistic spread of complexities, in a few thousand file sections, padded to
// the asked size with what the scan copies or drops without counting (source-file lines of files
// without routines, file-level rows, repeated headings, empty lines).
//
//   generate_table OUT_FILE [SIZE_MB]     SIZE_MB 0 (the default) adds no padding

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

unsigned next(unsigned below) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<unsigned>((state >> 33) % below);
}

// Most routines are simple; a tail passes 50 and a few pass 100.
int complexity() {
  const unsigned roll = next(1000);
  if (roll < 700) return 1 + next(9);
  if (roll < 920) return 10 + next(20);
  if (roll < 985) return 30 + next(70);
  return 100 + next(400);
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
  if (argc < 2) {
    std::fprintf(stderr, "usage: generate_table OUT_FILE [SIZE_MB]\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const long long target = argc > 2 ? std::atoll(argv[2]) * 1000000LL : 0;
  constexpr int routines = 32767;
  constexpr int per_file = 11;
  constexpr int files = (routines + per_file - 1) / per_file;
  // Padding is spread evenly over the file sections.
  const long long padding_per_file = target > 3000000 ? (target - 3000000) / files : 0;

  int written = 0;
  unsigned file = 0;
  for (int f = 0; f < files; ++f) {
    headings(out);
    put(out, file_line(file++));
    put(out, routine_row("global/file", 0));
    for (int r = 0; r < per_file && written < routines; ++r, ++written) {
      put(out, routine_row(("routine_" + std::to_string(r)).c_str(), complexity()));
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
