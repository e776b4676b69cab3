/*
 * Completes a partial key by pairing its open cipher letters, most frequent first, with the unused
 * plain letters in English frequency order.
 */
#include "core/word/key_climb.hpp"

#include <algorithm>

// The plain letters already in key must differ from one another: then as many are unused as cipher
// letters are open, and next stays inside the table.
Key complete_key(Key key, const std::vector<CipherWord>& words) {
  static constexpr char kByFrequency[] = "ETAOINSHRDLCUMWFGYPBVKJXQZ";
  double often[26] = {};
  for (const CipherWord& w : words)
    for (char c : w.letters) often[c - 'A'] += w.count;
  uint32_t used = 0;
  for (int8_t p : key)
    if (p >= 0) used |= 1u << p;
  std::vector<int> open;
  for (int c = 0; c < 26; ++c)
    if (key[static_cast<size_t>(c)] < 0) open.push_back(c);
  std::stable_sort(open.begin(), open.end(), [&](int a, int b) { return often[a] > often[b]; });
  const char* next = kByFrequency;
  for (int c : open) {
    while (used & (1u << (*next - 'A'))) ++next;
    key[static_cast<size_t>(c)] = static_cast<int8_t>(*next - 'A');
    used |= 1u << (*next - 'A');
  }
  return key;
}

