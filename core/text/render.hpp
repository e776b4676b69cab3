#pragma once
// Bytes made safe to show on a terminal: control bytes in caret notation,
// bytes that begin no UTF-8 character as cat -v shows them, and the columns
// a character takes. Pure: the screen places what these give it.
#include <cstddef>
#include <string>
#include <string_view>

// Text to show for one byte, and the columns it takes.
struct Shown {
  char text[4];  // the visible bytes
  size_t size;   // how many of text are used
  int width;     // the columns they take
};

// C0 controls and DEL.
inline bool is_control(unsigned char c) { return c < 32 || c == 127; }
// A control byte in caret notation: ^ and the letter it is typed with.
Shown caret(unsigned char c);
// A byte that begins no UTF-8 character: M- then the low seven bits, themselves made visible.
Shown invalid_high(unsigned char c);
// A byte as \xHH, in small hexadecimal digits.
Shown hex_escape(unsigned char c);
// The bytes a UTF-8 character that c begins still lacks: 1 to 3, or 0 when
// c begins none.
size_t utf8_continuations(unsigned char c);
// Whether c continues the incomplete UTF-8 sequence held: a continuation
// byte, and not one that would make an encoded C1 control (U+0080-U+009F).
bool continues_utf8(std::string_view held, unsigned char c);
// The columns a whole UTF-8 character takes: two for a wide one, when the
// locale knows it; one otherwise.
int glyph_width(std::string_view utf8);
// A byte on a page of its own: printable ASCII as it is, any other as '?'.
inline char printable_or_question(char c) { return c >= 32 && c < 127 ? c : '?'; }
// A name (of a file, an option, a printer) made safe to show in a message:
// C0 controls and DEL in caret notation (^[, ^?), a C1 control (U+0080 to
// U+009F), a direction control (U+202A to U+202E, U+2066 to U+2069) and
// every byte that is not part of a valid UTF-8 character as \xHH; other
// characters as they are. No byte of it can drive a terminal or reorder
// the text around it.
std::string shown_safely(std::string_view name);
