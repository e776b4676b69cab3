#include "core/text/coding_path.hpp"

namespace {

std::optional<CodingPath> forced;  // set by force_coding_path

}  // namespace

const char* coding_path_name(CodingPath path) {
  switch (path) {
    case CodingPath::plain:
      return "plain";
    case CodingPath::avx2:
      return "avx2";
    case CodingPath::avx512vbmi:
      return "avx512vbmi";
  }
  return "plain";
}

std::optional<CodingPath> coding_path_named(std::string_view name) {
  for (CodingPath path : kCodingPaths)
    if (name == coding_path_name(path)) return path;
  return std::nullopt;
}

bool machine_has(CodingPath path) {
  switch (path) {
    case CodingPath::plain:
      return true;
    case CodingPath::avx2:
#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
      // As below: the system must save the 256-bit registers.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case CodingPath::avx512vbmi:
#if TANGLE_VECTOR_PATHS && defined(__x86_64__)
      // The checks include the system's: it must save the 512-bit registers.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
#else
      return false;
#endif
  }
  return false;
}

CodingPath chosen_coding_path() {
  if (forced) return *forced;
  static const CodingPath best = [] {
    CodingPath fastest = CodingPath::plain;
    for (CodingPath path : kCodingPaths)
      if (machine_has(path)) fastest = path;
    return fastest;
  }();
  return best;
}

void force_coding_path(CodingPath path) { forced = path; }
