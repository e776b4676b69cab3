#pragma once
// When a best answer found from a text alone stands out from the next: the
// key search's and the solver's margin, in standard errors.

// Of the 65,536 decodings of random characters, the best is seldom half a
// standard error ahead of the next.
constexpr double kClearMargin = 1.5;
