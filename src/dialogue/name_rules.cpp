/*
 * Cleans and checks a typed file name, tells device names from ordinary ones by exact comparison,
 * and builds the paths to try for a bare name, without touching the disk.
 */
#include "dialogue/name_rules.h"

#include <algorithm>

namespace vorndal {

namespace {

constexpr std::string_view console_names[] = {"CON:", "KBD:", "STI:"};
constexpr std::string_view device_names[] = {
    "CON:", "KBD:", "STI:", "AUX:", "LST:", "STO:", "ERR:"};
constexpr std::string_view forbidden_characters = "\"+,;<=>[]|";

bool is_control(char c) {
  // Where char is signed, a byte above 127 would be negative and count as below 32; the cast keeps
  // it out of the control range.
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

}  // namespace

FileName normalise_name(std::string_view answer) {
  // Spaces still count here, so 60 letters with 5 spaces are refused although only 60 characters
  // would remain.
  if (answer.size() > longest_name) throw BadName("name longer than 64 characters");
  FileName name;
  std::copy_if(answer.begin(), answer.end(), std::back_inserter(name.spelled),
               [](char c) { return c != ' '; });
  name.normalised = upper_case(name.spelled);
  for (const char c : name.normalised) {
    if (is_control(c) || forbidden_characters.find(c) != std::string_view::npos) {
      throw BadName("name holds a character no file name may hold");
    }
  }
  return name;
}

bool is_console_name(std::string_view normalised) {
  return std::find(std::begin(console_names), std::end(console_names), normalised) !=
         std::end(console_names);
}

bool is_device_name(std::string_view normalised) {
  return std::find(std::begin(device_names), std::end(device_names), normalised) !=
         std::end(device_names);
}

bool names_its_place(std::string_view spelled) {
  return spelled.find_first_of(":/\\") != std::string_view::npos;
}

std::vector<std::string> path_candidates(std::string_view spelled, std::string_view path_variable) {
  std::vector<std::string> candidates;
  std::size_t start = 0;
  while (start <= path_variable.size()) {
    std::size_t end = path_variable.find_first_of(";:", start);
    if (end == std::string_view::npos) end = path_variable.size();
    const std::string_view directory = path_variable.substr(start, end - start);
    // Moved on before the empty check, or `continue` would meet the same separator forever; after
    // the last element it is size + 1, which ends the loop.
    start = end + 1;
    if (directory.empty()) continue;
    std::string joined(directory);
    if (joined.back() != '/' && joined.back() != '\\') joined.push_back('/');
    joined += spelled;
    if (joined.size() <= longest_name) candidates.push_back(std::move(joined));
  }
  return candidates;
}

}  // namespace vorndal
