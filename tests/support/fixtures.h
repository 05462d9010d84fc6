#pragma once
// The test fixtures: the worked example's table and report, byte for byte.

#include <string>
#include <string_view>

namespace vorndal {

/// The bytes of the fixture file `name`; empty when it cannot be read.
std::string fixture(std::string_view name);

}  // namespace vorndal
