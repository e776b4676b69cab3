#include "terminal/typed_echo.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "core/text/editing_keys.hpp"
#include "core/text/text_bytes.hpp"
#include "terminal/console.hpp"
#include "terminal/screen.hpp"
#include "terminal/terminal.hpp"

namespace {

struct TypedEcho {
  std::string bytes;               // stored so far on this row, as the line reader keeps them
  std::vector<long long> columns;  // the columns each byte's echo took
  unsigned long long writes = 0;   // the console's writes after the last echo: another ends the row
  size_t backspaces_owed = 0;      // the rest of an erase, for the line reader
};

TypedEcho typed_echo;

// What was typed belongs to the row the echo stands on: anything else the
// program writes starts a new one.
void follow_the_row() {
  TypedEcho& t = typed_echo;
  if (t.writes == screen_writes()) return;
  t.bytes.clear();
  t.columns.clear();
  t.backspaces_owed = 0;
}

}  // namespace

int owed_backspace() {
  follow_the_row();
  if (typed_echo.backspaces_owed == 0) return 0;
  --typed_echo.backspaces_owed;
  return kBackspace;
}

int echo_typed_key(int key) {
  TypedEcho& t = typed_echo;
  follow_the_row();
  Erase erase = erase_of_key(editing_keys_of(terminal.original), key);
  if (erase != Erase::none) {
    size_t n = erase_size(t.bytes, erase);
    long long columns = 0;
    for (size_t i = t.columns.size() - n; i < t.columns.size(); ++i) columns += t.columns[i];
    erase_echo(columns, n);
    t.bytes.resize(t.bytes.size() - n);
    t.columns.resize(t.columns.size() - n);
    t.backspaces_owed = n > 1 ? n - 1 : 0;
    t.writes = screen_writes();
    return kBackspace;
  }
  unsigned char c = static_cast<unsigned char>(key);
  // A held UTF-8 beginning that c breaks is shown now, as the columns of
  // the byte before.
  long long before = screen_column();
  drop_held_utf8_before(c);
  if (!t.columns.empty() && screen_column() > before) t.columns.back() += screen_column() - before;
  before = screen_column();
  put_char(key);
  if (key == '\r' || key == '\n') {
    t.bytes.clear();
    t.columns.clear();
  } else {
    t.bytes += static_cast<char>(c);
    // A wrap to the next row leaves only the columns taken there.
    t.columns.push_back(screen_column() >= before ? screen_column() - before : screen_column());
  }
  t.writes = screen_writes();
  return key;
}
