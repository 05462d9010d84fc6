// Runs a fuzz target's checks on its seed inputs without libFuzzer, so that the target's oracle
// runs in every test build, gcc's included. Each input is handed over in a buffer of exactly its
// size, as libFuzzer does, so that a sanitizer sees a read past its end.
//
//   replay [--write-to DIR] [--lines FILE | FILE]...
//
// A FILE is one input; each line of a `--lines` FILE (without its line end) is one input. With
// `--write-to`, the inputs are written as files seed-1, seed-2, ... of DIR, a corpus for libFuzzer,
// instead of being checked.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Seed {
  std::string name;
  std::string bytes;
};

bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool add_lines(const std::string& path, std::vector<Seed>& seeds) {
  std::string bytes;
  if (!read_file(path, bytes)) return false;
  std::size_t start = 0;
  int number = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    seeds.push_back({path + ":" + std::to_string(++number), bytes.substr(start, end - start)});
    start = end + 1;
  }
  return true;
}

bool write_seed(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Seed> seeds;
  std::string write_to;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool option = argument == "--lines" || argument == "--write-to";
    if (option && i + 1 == argc) {
      std::cerr << "replay: " << argument << " needs a name\n";
      return 2;
    }
    bool read = true;
    if (argument == "--write-to") {
      write_to = argv[++i];
    } else if (argument == "--lines") {
      read = add_lines(argv[++i], seeds);
    } else {
      Seed seed{.name = argv[i], .bytes = {}};
      read = read_file(seed.name, seed.bytes);
      seeds.push_back(std::move(seed));
    }
    if (!read) {
      std::cerr << "replay: cannot read " << argv[i] << ": " << std::strerror(errno) << "\n";
      return 2;
    }
  }
  if (seeds.empty()) {
    std::cerr << "replay: no seed inputs\n";
    return 2;
  }

  int number = 0;
  for (const Seed& seed : seeds) {
    if (!write_to.empty()) {
      const std::string path = write_to + "/seed-" + std::to_string(++number);
      if (!write_seed(path, seed.bytes)) {
        std::cerr << "replay: cannot write " << path << ": " << std::strerror(errno) << "\n";
        return 2;
      }
      continue;
    }
    // Named before it runs, so that the input a failed check aborts on is the last one shown.
    std::cout << "seed " << seed.name << " (" << seed.bytes.size() << " bytes)" << std::endl;
    const auto input = std::make_unique<std::uint8_t[]>(seed.bytes.size());
    std::memcpy(input.get(), seed.bytes.data(), seed.bytes.size());
    LLVMFuzzerTestOneInput(input.get(), seed.bytes.size());
  }
  if (write_to.empty()) std::cout << seeds.size() << " seed inputs passed\n";
  return 0;
}
