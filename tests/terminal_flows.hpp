#pragma once
// What the terminal tests share: the two programs' ways through the opening
// screens, and the checks of what the shell gets back. Each helper that
// asserts is called through ASSERT_NO_FATAL_FAILURE, so a failed set-up
// stops its test at once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "pty_session.hpp"
#include "run_program.hpp"

constexpr int kBrightWhite = kBright + kWhite;

struct Flavour {
  const char* name;
  const char* path;
  const char* banner;       // the title the banner shows
  const char* to_line;      // keys from the banner to the line entry
  const char* line_prompt;  // shown before that line entry
  const char* question;     // the one-key question after the line, with two arguments
  const char* rest;         // keys from there to the end, with two arguments, in a script
  const char* typed_rest;   // the same at a terminal, which asks for the key again
};

extern const Flavour kTanglenote;
extern const Flavour kTangleword;

void PrintTo(const Flavour& f, std::ostream* os);
std::string flavour_name(const ::testing::TestParamInfo<Flavour>& info);

// The opening screens, up to the start page's running display.
void start_display(PtySession& s);
void open_to_banner(PtySession& s, const Flavour& f);
void reach_line_entry(PtySession& s, const Flavour& f);
void reach_question(PtySession& s, const Flavour& f);
// The dialogue of tanglenote with no arguments up to the input question,
// encoding with key 1234 into out.enc and not printing.
void answer_up_to_input_question(PtySession& s);
// The terminal as the shell gets it back: its settings, a visible cursor of
// the usual shape, and default colours for whatever is printed next.
void expect_terminal_restored(PtySession& s);
// The output file of the same run with scripted keys on a pipe.
std::string pipe_result(const Flavour& f, const TempDir& dir, const std::string& keys);
std::string scripted_keys(const Flavour& f);

// How many times piece occurs in text, overlapping ones too.
int count_of(const std::string& text, std::string_view piece);

struct Span {
  int row, column;
  std::string text;
  int fg, bg;
  bool full_row;  // the colour runs to the end of the row
};

void expect_span(PtySession& s, const Span& span, int columns = 80);

inline bool is_bright(int colour) { return colour >= kBright && colour < 2 * kBright; }
