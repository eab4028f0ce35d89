#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every record starts with this prefix and ends with this suffix.
inline constexpr std::string_view Praefix = "[|][0][10]|||";
inline constexpr std::string_view Suffix = "[0]||";
inline constexpr char Trenner = '|';

// The span of an item: fields 12 and 13 with the separator between them, that is every
// byte after the 11th separator and before the 13th. Empty optional if the item holds
// fewer than 13 separators. The view points into `eintrag`.
[[nodiscard]] std::optional<std::string_view> Spanne(std::string_view eintrag);

// Appends the record of `eintrag` (prefix, span, suffix; no line end) to `ziel`.
// Returns false and leaves `ziel` untouched if the item holds fewer than 13 separators.
[[nodiscard]] bool KonvertiereEintrag(std::string_view eintrag, std::string& ziel);

// The record of `eintrag`, or an empty optional if it holds fewer than 13 separators.
[[nodiscard]] std::optional<std::string> KonvertiereEintrag(std::string_view eintrag);
