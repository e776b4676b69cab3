#include "run/verdict_report.hpp"

#include <cstdio>

#include "terminal/console.hpp"

void end_with_verdict(const Session& s, const Verdict& verdict, const VerdictWords& words, std::string_view doubts) {
  char margin[96];
  std::snprintf(margin, sizeof margin, words.margin, verdict.shown_margin(), kClearMargin);
  print_formatted("%s\n", margin);
  if (!verdict.reads_as_english) print_formatted("%s\n", words.not_english);
  if (!doubts.empty()) print_formatted("%s\n", doubts);
  if (verdict.stands_out() && doubts.empty()) end_well(s);
  print_end_notes(s);
  console_abort(words.none_stands, 1);
}
