#include "tanglenote/encoder.hpp"

#include "core/base/messages.hpp"
#include "core/base/versions.hpp"
#include "core/code/tables.hpp"
#include "run/dialogue.hpp"
#include "terminal/console.hpp"

namespace {

// The key is a secret: typed without echo at a terminal, and not shown in a
// script's transcript. In a script no number, or no input left, is key 0; at
// a terminal the end of input (Ctrl-D on an empty entry) ends the run, since
// a silent key 0 would pass its own confirmation.
int16_t read_key(std::string_view prompt) {
  int16_t key = 0;
  if (read_secret_number(prompt, key) < 0 && keys_from_terminal()) console_abort(message::kKeysEnded);
  return key;
}

}  // namespace

int16_t show_banner_and_read_key(RandomGenerator& rng) {
  print_formatted("\n\n\n                                TANGLENOTE\n");
  print_formatted("                              Version %s\n", kTanglenoteVersion);
  print_formatted("                   A message encoder for the text terminal\n");
  print_formatted("                     Part of the Tangle text programs\n");
  print_formatted("                   Copyright (c) 2026 the Tangle team\n");
  print_formatted("                   Free software under the MIT License\n\n");
  print_formatted("THIS PROGRAM IS A MESSAGE ENCODER/DECODER!!\n");
  print_formatted("IT TAKES A BODY OF TEXT, AND EITHER ENCODES IT OR DECODES IT.\n\n");
  print_formatted("Initializing random number generator.\n\n");
  int16_t key = read_key(kKeyPrompt);
  rng.seed_random(key);
  return key;
}

LineCoding encoder_dialogue(RandomGenerator& rng) {
  int16_t key = show_banner_and_read_key(rng);
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  bool decoding = answer_is(ask("Do you want to encode (E), or decode (D) a message? "), 'D');
  // A key mistyped unseen would make the encoded text undecodable.
  if (!decoding && keys_from_terminal() && read_key(kConfirmPrompt) != key) console_abort(message::kKeysDiffer);
  LineCoding coding;
  coding.code = make_line_code(tables, decoding);
  coding.word = decoding ? "decoded" : "encoded";
  return coding;
}
