#pragma once
// Every control sequence the terminal layer sends, all ECMA-48/VT100:
//   ESC [ r ; c H        cursor position (1-based)
//   ESC [ 0 ; fg ; bg m  colour of the PC attribute (fg 30-37/90-97, bg 40-47)
//   ESC [ 0 ; 4 ; fg ; bg m  the same underlined (a wrong guess a check marked)
//   ESC [ 0 m            default colours (at exit)
//   ESC [ 3 SP q         blinking underline cursor (show_cursor, on resume)
//   ESC [ 0 SP q         the terminal's usual cursor shape (at exit, on suspend)
//   ESC [ ? 25 h         cursor visible (show_cursor, at exit, on suspend)
//   ESC [ 1 ; 25 r       scroll region of 25 rows, only on taller terminals
//   ESC [ r              whole-screen scroll region (at exit, on suspend)
//   ESC 7, ESC 8         save and restore the cursor around a scroll region change
//   ESC [ H              cursor home (after clear_screen)
//   BS SP BS             takes back one column of echo (the erase keys in typed text)
//   ESC [ ? 1049 h       the alternate screen, its cursor saved (a screen of its own: the
//                        solving screen; again on resume)
//   ESC [ ? 1049 l       the shell's screen and cursor back (at exit, on suspend)
// The line editor of read_line (file names, the seed number) sends its own
// cursor and erase sequences, taken from the terminal's description.
// Text that comes from outside (echo of input) never carries control bytes to
// the terminal: they are shown in caret notation.

constexpr char kRestoreSequence[] = "\033[0m\033[0 q\033[?25h";
constexpr char kShapedCursor[] = "\033[3 q";
constexpr char kShowShapedCursor[] = "\033[3 q\033[?25h";
constexpr char kCursorHome[] = "\033[H";
// The start of an attribute's colour sequence, plain or underlined.
constexpr char kPlainColour[] = "\033[0;";
constexpr char kUnderlinedColour[] = "\033[0;4;";
// Setting a scroll region homes the cursor: keep it where the text ended.
constexpr char kLimitScroll[] = "\0337\033[1;25r\0338";
constexpr char kUnlimitScroll[] = "\0337\033[r\0338";
constexpr char kEnterAlternateScreen[] = "\033[?1049h";
constexpr char kLeaveAlternateScreen[] = "\033[?1049l";
