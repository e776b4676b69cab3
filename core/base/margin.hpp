#pragma once
// When a best answer found from a text alone stands out from the next: the
// key search's and the solver's margin, in standard errors.
#include <algorithm>
#include <cmath>

// Of the 65,536 decodings of random characters, the best is seldom half a
// standard error ahead of the next.
constexpr double kClearMargin = 1.5;

// The margin as it is shown: in hundredths rounded down, so that one shown as
// 1.50 stands out and one just under it is never shown as 1.50.
inline double shown_margin(double margin) {
  double hundredths = std::floor(margin * 100);
  if (margin < kClearMargin) hundredths = std::min(hundredths, std::ceil(kClearMargin * 100) - 1);
  return hundredths / 100;
}
