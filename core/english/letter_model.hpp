#pragma once
// Running English with no word breaks, as four letters at a time: what a
// cryptogram printed in groups or in one run is scored with, read once from
// the built-in table.
#include <cstddef>
#include <vector>

struct LetterModel {
  std::vector<float> quadgram;  // natural log of four letters' share, by ((a * 26 + b) * 26 + c) * 26 + d

  float at(size_t a, size_t b, size_t c, size_t d) const { return quadgram[((a * 26 + b) * 26 + c) * 26 + d]; }
};

// Read on first use; the same model for the rest of the run.
const LetterModel& letter_model();
