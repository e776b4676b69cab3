#pragma once
// tanglenote's own options, by the key its table and its steps know them by.
#include "core/base/options.hpp"

inline constexpr int kEncodeKey = 'e';
inline constexpr int kDecodeKey = 'd';
inline constexpr int kKeyFileKey = 'k';
inline constexpr int kFindKeyKey = kLongOnly + 1;
inline constexpr int kCandidatesKey = kLongOnly + 2;
