/*
 * Reads a whole fixture from the directory VORNDAL_FIXTURES in binary, so its line ends and
 * control bytes arrive unchanged.
 */
#include "support/fixtures.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorndal {

std::string fixture(std::string_view name) {
  std::ifstream in(std::filesystem::path(VORNDAL_FIXTURES) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vorndal
