#pragma once
// Which loop codes the lines: the plain loop every machine runs, or a vector
// loop the processor may have. Each gives the plain loop's bytes exactly.
#include <optional>
#include <string_view>

enum class CodingPath {
  plain,       // two bytes a look-up in a pair table, or one byte at a time without it
  avx2,        // the plain loop 32 bytes a step, through byte shuffles of the two maps
  avx512vbmi,  // 64 bytes a step through byte permutes of the two maps
};

// Every path, plain first, the fastest last.
constexpr CodingPath kCodingPaths[] = {CodingPath::plain, CodingPath::avx2, CodingPath::avx512vbmi};

const char* coding_path_name(CodingPath path);
std::optional<CodingPath> coding_path_named(std::string_view name);

// The processor and the system have what the path needs (the system saving
// the vector registers included), and the build holds its loop.
bool machine_has(CodingPath path);

// The fastest path this machine has, unless force_coding_path chose one.
CodingPath chosen_coding_path();
// From here on chosen_coding_path gives path, which the machine must have.
void force_coding_path(CodingPath path);
