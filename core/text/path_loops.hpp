#pragma once
// The coding loops behind code_lines, one for each path; each vector loop
// gives the plain loop's bytes exactly. Call one only where the machine has
// its path, and the build holds it (TANGLE_VECTOR_PATHS on x86-64, for all
// but the plain loop).
#include <string_view>

// Declared, not included: line_code.cpp chooses among these loops.
struct LineCode;
struct Coded;

Coded code_lines_plain(const LineCode& code, std::string_view text, char* out, char* echo);
Coded code_lines_avx2(const LineCode& code, std::string_view text, char* out, char* echo);
Coded code_lines_avx512vbmi(const LineCode& code, std::string_view text, char* out, char* echo);
