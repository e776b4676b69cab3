#include "encoder.hpp"

#include "console.hpp"
#include "text_bytes.hpp"

namespace {

// The key is a secret: typed without echo at a terminal, and not shown in a
// script's transcript. No number, or no input left: key 0.
int16_t read_key(std::string_view prompt) {
  int16_t key = 0;
  read_secret_number(prompt, key);
  return key;
}

}  // namespace

int16_t show_banner_and_read_key(RandomGenerator& rng) {
  print_formatted("\n\n\n                                TANGLENOTE\n");
  print_formatted("                              Version 1.0\n");
  print_formatted("                   A message encoder for the text terminal\n");
  print_formatted("                     Part of the Tangle text programs\n");
  print_formatted("                   Copyright (c) 2026 the Tangle team\n");
  print_formatted("                   Free software under the MIT License\n\n");
  print_formatted("THIS PROGRAM IS A MESSAGE ENCODER/DECODER!!\n");
  print_formatted("IT TAKES A BODY OF TEXT, AND EITHER ENCODES IT OR DECODES IT.\n\n");
  print_formatted("Initializing random number generator.\n\n");
  int16_t key = read_key("Enter your encode/decode key number (less than 32768).\n");
  rng.seed_random(key);
  return key;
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

LineCode make_line_code(const EncoderTables& tables, bool decoding) {
  const CharTable& even = decoding ? tables.even_decode : tables.even_encode;
  const CharTable& odd = decoding ? tables.odd_decode : tables.odd_encode;
  LineCode code;
  for (int k = 1; k <= 95; ++k) {
    code.even[static_cast<size_t>(k + 31)] = static_cast<char>(even[k] + 31);
    code.odd[static_cast<size_t>(k + 31)] = static_cast<char>(odd[k] + 31);
  }
  code.printable_only = true;
  // The CR and the LF stored after it are not printable: the line is framed anew.
  code.after_cr[0] = kReturn;
  code.after_cr[1] = kLineFeed;
  return code;
}

Encoder::Encoder()
    : Program({"Do you want to put the %s message in a file? (Y or N) ", "to receive the message.\n",
               "Do you want to print the %s message also? (Y or N) "}) {}

void Encoder::seed_and_build(RandomGenerator& rng) {
  key_ = show_banner_and_read_key(rng);
  build_encoder_tables(rng, tables_);
}

std::string_view Encoder::ask_mode() {
  bool decoding = answer_is(ask("Do you want to encode (E), or decode (D) a message? "), 'D');
  // A key mistyped unseen would make the encoded text undecodable.
  if (!decoding && keys_from_terminal() &&
      read_key("Type the key number again to confirm it.\n") != key_)
    console_abort("The two key numbers differ!!  Program aborted.");
  code = make_line_code(tables_, decoding);
  return decoding ? "decoded" : "encoded";
}
