// Matching file names against a list's pattern ("*.rte").
#pragma once

#include <string_view>

// True if the file name (UTF-8) matches the pattern: "*" any run of characters, "?" one
// character, letters in either case.
bool PasstMuster(std::string_view muster, std::string_view name);
