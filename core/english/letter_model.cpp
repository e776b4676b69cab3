/*
 * Unpacks the quadgram stream into one flat table of natural logs on the first call and hands out
 * that same table afterwards.
 */
#include "core/english/letter_model.hpp"

#include <cmath>
#include <cstdint>

#include "core/english/english_tables.hpp"

namespace {

constexpr double kHalfBit = 0.5 * 0.69314718055994531;  // a stored step, in nats

uint64_t next_number(const char*& p) {
  // Capitals carry on and a small letter ends the number: "Bc" is 1 * 26 + 2 = 28.
  uint64_t n = 0;
  while (*p >= 'A' && *p <= 'Z') n = n * 26 + static_cast<uint64_t>(*p++ - 'A');
  return n * 26 + static_cast<uint64_t>(*p++ - 'a');
}

LetterModel read_model() {
  LetterModel model;
  model.quadgram.assign(kQuadgramCount, static_cast<float>(-kQuadgramFloor * kHalfBit));
  const char* p = kQuadgramBits;
  const uint64_t least = next_number(p);
  // Starts one below zero by wrapping, so a first step of 1 lands on index 0.
  for (uint64_t at = static_cast<uint64_t>(-1); *p;) {
    at += next_number(p);
    model.quadgram[at] = static_cast<float>(-static_cast<double>(least + next_number(p)) * kHalfBit);
  }
  return model;
}

}  // namespace

const LetterModel& letter_model() {
  static const LetterModel model = read_model();
  return model;
}
