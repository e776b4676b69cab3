#pragma once
// tangleword's own options, by the key its table and its steps know them by.
#include "core/base/options.hpp"

inline constexpr int kSeedKey = 's';
inline constexpr int kAnswerKeyKey = 'a';
inline constexpr int kWidthKey = 'w';
inline constexpr int kSheetKey = kLongOnly;
inline constexpr int kGiveKey = kLongOnly + 1;
inline constexpr int kPlayKey = kLongOnly + 2;
inline constexpr int kNoClockKey = kLongOnly + 3;
inline constexpr int kNewKey = kLongOnly + 4;
inline constexpr int kSolveKey = kLongOnly + 5;
inline constexpr int kPuzzleKey = kLongOnly + 6;
