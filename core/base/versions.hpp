#pragma once
// The programs' versions, written here only: --version, the banners and
// the start page take them from here.
#include <array>
#include <cstddef>

inline constexpr char kTanglenoteVersion[] = "1.0";
inline constexpr char kTanglewordVersion[] = "1.1";

// The texts one after another, as one constant string.
template <size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> joined(const char (&... parts)[N]) {
  std::array<char, (N + ...) - sizeof...(N) + 1> text{};
  size_t at = 0;
  for (const char* part : {parts...})
    while (*part) text[at++] = *part++;
  return text;
}

// "tanglenote 1.0 tangleword 1.1", as the start page names both.
inline constexpr auto kBothVersions = joined("tanglenote ", kTanglenoteVersion, " tangleword ", kTanglewordVersion);
