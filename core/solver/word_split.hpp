#pragma once
// A text's plain letters read back into words where no breaks stand: the
// likeliest split into the list's words and others, word by word.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/english/english_model.hpp"

struct WordSplit {
  double score = 0;            // the words' log-likelihood, each scored as a word of a spaced text
  std::vector<uint32_t> ends;  // where each word ends: one past its last letter
};

// letters: capitals only.
WordSplit split_words(const EnglishModel& model, std::string_view letters);
