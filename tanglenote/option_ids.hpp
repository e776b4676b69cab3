#pragma once
// tanglenote's own options, by the id its table and its steps know them by.
#include "core/base/options.hpp"

inline constexpr int kEncodeId = 'e';
inline constexpr int kDecodeId = 'd';
inline constexpr int kKeyFileId = 'k';
inline constexpr int kFindKeyId = kLongOnly + 1;
inline constexpr int kCandidatesId = kLongOnly + 2;
