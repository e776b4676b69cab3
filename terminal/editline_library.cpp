#include "terminal/editline_library.hpp"

#include <dlfcn.h>

namespace {

// Each name's address in the library, into the field of its type; false when one is missing.
template <class Field>
bool find(void* library, const char* name, Field& field) {
  field = reinterpret_cast<Field>(dlsym(library, name));
  return field != nullptr;
}

EditlineLibrary load() {
  EditlineLibrary e{};
  void* lib = dlopen(TANGLE_EDITLINE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return e;
  const bool all = find(lib, "readline", e.readline) && find(lib, "rl_initialize", e.rl_initialize) &&
                   find(lib, "rl_forced_update_display", e.rl_forced_update_display) &&
                   find(lib, "rl_completion_matches", e.rl_completion_matches) &&
                   find(lib, "rl_filename_completion_function", e.rl_filename_completion_function) &&
                   find(lib, "rl_catch_signals", e.rl_catch_signals) &&
                   find(lib, "rl_catch_sigwinch", e.rl_catch_sigwinch) &&
                   find(lib, "rl_getc_function", e.rl_getc_function) && find(lib, "rl_instream", e.rl_instream) &&
                   find(lib, "rl_attempted_completion_function", e.rl_attempted_completion_function) &&
                   find(lib, "rl_basic_word_break_characters", e.rl_basic_word_break_characters) &&
                   find(lib, "rl_completion_append_character", e.rl_completion_append_character);
  if (!all) e.readline = nullptr;
  return e;
}

}  // namespace

const EditlineLibrary* editline_library() {
  static const EditlineLibrary library = load();
  return library.readline ? &library : nullptr;
}
