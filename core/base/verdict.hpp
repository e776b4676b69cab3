#pragma once
// Whether a best answer found from a text alone can be trusted: the key
// search's and the solver's verdict on their best, told the same way.
#include <algorithm>
#include <cmath>

// Of the 65,536 decodings of random characters, the best is seldom half a
// standard error ahead of the next.
constexpr double kClearMargin = 1.5;

struct Verdict {
  double margin = 0;              // how far the best is ahead of the next, in standard errors (each search says how)
  bool reads_as_english = false;  // the best scores as English does, not as random text

  bool stands_out() const { return margin >= kClearMargin && reads_as_english; }
  // The margin as it is shown: in hundredths rounded down, so that one shown
  // as 1.50 stands out and one just under it is never shown as 1.50.
  double shown_margin() const {
    double hundredths = std::floor(margin * 100);
    if (margin < kClearMargin) hundredths = std::min(hundredths, std::ceil(kClearMargin * 100) - 1);
    return hundredths / 100;
  }
};
