#pragma once
// The dialogue's rules for the names it is given, apart from any disk: what makes a name valid,
// how it is normalised and compared, which names stand for devices, and where along PATH a bare
// table name is looked for. Names are checked and compared in their normalised form (spaces
// removed, letters upper-cased) and looked for on disk by their typed spelling (spaces removed,
// case kept).

#include <string>
#include <string_view>
#include <vector>

#include "text/failure.h"
#include "text/letter_case.h"

namespace vorndal {

/// A name that breaks the rules: longer than 64 characters, empty where a name is needed, holding a
/// control character or one of " + , ; < = > [ ] |, or a reserved device name where none may
/// stand.
class BadName : public Failure {
 public:
  using Failure::Failure;
};

/// The longest name an answer may give, and the longest name a PATH search may join.
inline constexpr std::size_t longest_name = 64;

/// An answer as a file name.
struct FileName {
  std::string spelled;     // spaces removed, letter case kept: what is looked for on disk
  std::string normalised;  // spaces removed, upper case: what the rules check and compare
};

/// Applies the name rules to `answer`. Throws BadName for an answer of more than 64 characters or a
/// name holding a control character (0..31, 127) or one of " + , ; < = > [ ] |. May be empty.
FileName normalise_name(std::string_view answer);

/// "CON:", "KBD:" or "STI:": names that read the table from standard input.
bool is_console_name(std::string_view normalised);

/// One of the seven reserved device names, "CON:", "KBD:", "STI:", "AUX:", "LST:", "STO:" or
/// "ERR:". None may name the report; only the console names may name the table.
bool is_device_name(std::string_view normalised);

/// True when `spelled` holds ':', '/' or '\' and so names its place itself, without a search.
bool names_its_place(std::string_view spelled);

/// The names a bare table name is looked for under along `path_variable`, in order: each element
/// (separated by ';' or ':', empty ones skipped) joined to `spelled` with a '/' unless it ends in
/// '/' or '\'; a joined name longer than 64 characters is passed over.
std::vector<std::string> path_candidates(std::string_view spelled, std::string_view path_variable);

}  // namespace vorndal
