#include "encoder.hpp"

#include <cstring>

#include "console.hpp"

void show_banner_and_read_key(RandomGenerator& rng) {
  print_formatted("\n\n\n                                TANGLENOTE\n");
  print_formatted("                              Version 1.0\n");
  print_formatted("                   A message encoder for the text terminal\n");
  print_formatted("                     Part of the Tangle text programs\n");
  print_formatted("                   Copyright (c) 2026 the Tangle team\n");
  print_formatted("                   Free software under the MIT License\n\n");
  print_formatted("THIS PROGRAM IS A MESSAGE ENCODER/DECODER!!\n");
  print_formatted("IT TAKES A BODY OF TEXT, AND EITHER ENCODES IT OR DECODES IT.\n\n");
  print_formatted("Initializing random number generator.\n\n");
  print_formatted("Enter your encode/decode key number (less than 32768).\n");
  int16_t key = 0;  // no number typed, or no input left: key 0
  read_number(key);
  rng.seed_random(key);
}

int build_substitution_pair(RandomGenerator& rng, CharTable& encode, CharTable& decode) {
  for (int passes = 1;; ++passes) {
    for (int k = 1; k <= 95; ++k) decode[k] = 0;
    int16_t d;
    do d = rng.random_between(94);
    while (d < 1);
    encode[1] = static_cast<int16_t>(d + 1);
    decode[d + 1] = 1;
    for (int i = 2; i <= 94; ++i) {
      int16_t r;
      do r = rng.random_between(95);
      while (r == i || r < 1 || r > 95 || decode[r] != 0);
      encode[i] = r;
      decode[r] = static_cast<int16_t>(i);
    }
    if (decode[95] == 0) continue;  // 95 would stand for itself: a new pass
    int16_t free_value = 1;
    while (decode[free_value] != 0) ++free_value;
    encode[95] = free_value;
    decode[free_value] = 95;
    return passes;
  }
}

void build_encoder_tables(RandomGenerator& rng, EncoderTables& tables) {
  build_substitution_pair(rng, tables.even_encode, tables.even_decode);
  build_substitution_pair(rng, tables.odd_encode, tables.odd_decode);
}

PairMap make_parity_map(const EncoderTables& tables, bool decoding) {
  const CharTable& even = decoding ? tables.even_decode : tables.even_encode;
  const CharTable& odd = decoding ? tables.odd_decode : tables.odd_encode;
  ByteMap even_map{}, odd_map{};
  for (int k = 1; k <= 95; ++k) {
    even_map[static_cast<size_t>(k + 31)] = static_cast<char>(even[k] + 31);
    odd_map[static_cast<size_t>(k + 31)] = static_cast<char>(odd[k] + 31);
  }
  return PairMap(even_map, odd_map);
}

void translate_line(const EncoderTables& tables, bool decoding, std::string_view line,
                    std::string& out) {
  translate_line(make_parity_map(tables, decoding), line, out);
}

namespace {

// True when no byte of text lies outside 32 to 126: eight bytes at a time,
// without a test per byte.
bool all_printable(std::string_view text) {
  constexpr uint64_t ones = 0x0101010101010101u;
  const char* p = text.data();
  size_t n = text.size(), i = 0;
  uint64_t outside = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    outside |= ((w - ones * 32) & ~w) | (w + ones) | w;  // high bits: below 32, 127 or above
  }
  for (; i < n; ++i) outside |= static_cast<unsigned char>(p[i] - 32) > 94 ? 0x80 : 0;
  return (outside & ones * 0x80) == 0;
}

}  // namespace

void translate_line(const PairMap& map, std::string_view line, std::string& out) {
  size_t n = line.size(), start = out.size();
  out.resize(start + n + 2);
  char* p = out.data() + start;
  size_t body = n;  // the usual line: printable characters, then its CR and LF
  while (body > 0 && (line[body - 1] == '\r' || line[body - 1] == '\n')) --body;
  if (all_printable(line.substr(0, body))) {
    map.map(line.substr(0, body), p);
    p += body;
  } else {
    // A skipped byte keeps its place, so parity follows the position in line.
    for (size_t i = 0; i < n; ++i) {
      char c = map.at(i, line[i]);
      *p = c;
      p += c != 0;
    }
  }
  *p++ = '\r';
  *p++ = '\n';
  out.resize(static_cast<size_t>(p - out.data()));
}

Encoder::Encoder()
    : Program({"Do you want to put the %s message in a file? (Y or N) ", "to receive the message.\n",
               "Do you want to print the %s message also? (Y or N) "}) {}

void Encoder::seed_and_build(RandomGenerator& rng) {
  show_banner_and_read_key(rng);
  build_encoder_tables(rng, tables_);
}

std::string_view Encoder::ask_mode() {
  decoding_ = answer_is(ask("Do you want to encode (E), or decode (D) a message? "), 'D');
  map_ = make_parity_map(tables_, decoding_);
  map_.build_pairs();
  return decoding_ ? "decoded" : "encoded";
}

void Encoder::translate(std::string_view line, std::string& out) const {
  // The LF stored after the CR is not printable and comes last: it changes nothing.
  translate_line(map_, line, out);
}
