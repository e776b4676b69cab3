#pragma once
// Each program's line code from one seed, with what the rule makes of a
// line: the fixture the tests of the coding loops hold them against.
#include <functional>
#include <string>
#include <vector>

#include "core/base/random.hpp"
#include "core/code/tables.hpp"
#include "core/puzzle/letter_map.hpp"
#include "core/text/line_code.hpp"
#include "tests/oracles/plain_code.hpp"

// A program's code and what the rule makes of one line's bytes, its line
// end left off.
struct LineProgram {
  std::string name;
  LineCode code;
  std::function<std::string(const std::string& line)> plain;
};

// encode, decode and cryptogram with the dialogue's line ends, then the same
// three with Unix line ends (named with " -u").
inline std::vector<LineProgram> line_programs() {
  RandomGenerator rng;
  rng.seed_random(1234);
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  LetterMap letters{};
  build_letter_map(rng, letters);
  std::vector<LineProgram> all;
  for (bool unix_text : {false, true}) {
    auto framed = [unix_text](std::string coded) {  // coded ends with its CR LF
      if (unix_text) coded.erase(coded.size() - 2, 1);
      return coded;
    };
    for (bool decoding : {false, true})
      all.push_back({decoding ? "decode" : "encode", make_line_code(tables, decoding),
                     [tables, decoding, framed](const std::string& line) {
                       return framed(plain_tanglenote(tables, decoding, line));
                     }});
    all.push_back({"cryptogram", make_line_code(letters), [letters, unix_text](const std::string& line) {
                     return plain_tangleword(letters, line) + (unix_text ? "\n\n" : "\r\n\n");
                   }});
    if (unix_text)
      for (size_t i = all.size() - 3; i < all.size(); ++i) {
        use_unix_line_ends(all[i].code);
        all[i].name += " -u";
      }
  }
  return all;
}
