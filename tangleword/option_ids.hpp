#pragma once
// tangleword's own options, by the id its table and its steps know them by.
#include "core/base/options.hpp"

inline constexpr int kSeedId = 's';
inline constexpr int kAnswerKeyId = 'a';
inline constexpr int kWidthId = 'w';
inline constexpr int kSheetId = kLongOnly;
inline constexpr int kGiveId = kLongOnly + 1;
inline constexpr int kPlayId = kLongOnly + 2;
inline constexpr int kNoClockId = kLongOnly + 3;
inline constexpr int kNewId = kLongOnly + 4;
inline constexpr int kSolveId = kLongOnly + 5;
inline constexpr int kPuzzleId = kLongOnly + 6;
inline constexpr int kCheckId = kLongOnly + 7;
