#pragma once
// How a search from the text alone ends: its verdict on its best told on
// standard error under the result, the end notes once, and a status that
// says whether the best can be trusted.
#include <string_view>

#include "core/base/verdict.hpp"
#include "run/session.hpp"

// The words of one search.
struct VerdictWords {
  const char* margin;       // the margin line: "%.2f" the margin shown, "%.1f" kClearMargin
  const char* not_english;  // said when the best does not read as English
  const char* none_stands;  // the abort's message when the best does not stand out
};

// After finish_outputs: the margin line, why the best does not read as
// English when it does not, what of it may read otherwise (doubts, a
// sentence; empty when nothing does), the end notes, then status 0 when it
// stands out and nothing is doubted, else the abort with status 1.
[[noreturn]] void end_with_verdict(const Session& s, const Verdict& verdict, const VerdictWords& words,
                                   std::string_view doubts = {});
