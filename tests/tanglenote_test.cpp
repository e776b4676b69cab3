// tanglenote driven through scripted keys on a pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/code/tables.hpp"
#include "run_program.hpp"

namespace {

const std::string kOpening = "ab*";  // notice page, start page, stop the display

const std::string kBanner =
    "\n\n\n                                TANGLENOTE\n"
    "                              Version 1.0\n";
const std::string kBannerEnd =
    "THIS PROGRAM IS A MESSAGE ENCODER/DECODER!!\n"
    "IT TAKES A BODY OF TEXT, AND EITHER ENCODES IT OR DECODES IT.\n\n"
    "Initializing random number generator.\n\n"
    "Enter your encode/decode key number (less than 32768).\n";

RunResult tanglenote(const TempDir& dir, std::vector<std::string> args, const std::string& keys,
                     const std::string& path = {}) {
  return run_program(TANGLENOTE_PATH, {std::move(args), keys, dir.path(), path});
}

// Encodes in.txt into out.enc with the key typed as given, both named on the command line.
std::string encode_file(const TempDir& dir, const std::string& key_line, const std::string& text,
                        const std::string& mode = "e") {
  dir.write("in.txt", text);
  RunResult r = tanglenote(dir, {"in.txt", "out.enc"}, kOpening + key_line + "\n" + mode + "n");
  EXPECT_EQ(r.status, 0) << r.console;
  return dir.read("out.enc");
}

TEST(Tanglenote, DialogueWithTwoArguments) {
  TempDir dir;
  dir.write("in.txt", "Hi\r\n");
  RunResult r = tanglenote(dir, {"in.txt", "out.enc", "ignored"}, kOpening + "1234\nen");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(appear_in_order(r.console, {"Press any key to continue. ", kBanner, kBannerEnd,
                                          "Do you want to encode (E), or decode (D) a message? e\n"
                                          "Do you want to print the encoded message also? (Y or N) n\n"
                                          "Hi\r\n"}));
  EXPECT_EQ(r.console.find("file? (Y or N)"), std::string::npos);
  EXPECT_EQ(r.console.find("keyboard (K)?"), std::string::npos);
  EXPECT_EQ(r.console.find("1234"), std::string::npos) << "the key is a secret";
  EXPECT_EQ(r.console.find("confirm"), std::string::npos) << "a script is not asked twice";
}

TEST(Tanglenote, DialogueWithOneArgumentAndDecoding) {
  TempDir dir;
  std::string encoded = encode_file(dir, "77", "Some text\r\n");
  dir.write("in.enc", encoded);
  RunResult r = tanglenote(dir, {"in.enc"}, kOpening + "77\ndy" + "plain.txt\n" + "n");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(appear_in_order(r.console, {"(less than 32768).\nDo you want to encode (E), or decode (D) a message? d\n"
                                          "Do you want to put the decoded message in a file? (Y or N) y\n"
                                          "Enter a file name (including path, if needed)\n"
                                          "to receive the message.\n"
                                          "plain.txt\n"
                                          "Do you want to print the decoded message also? (Y or N) n\n"}));
  EXPECT_EQ(r.console.find("keyboard (K)?"), std::string::npos);
  EXPECT_EQ(dir.read("plain.txt"), "Some text\r\n\x1a");
}

// What the note on left-out bytes says follows the mode: a tab cannot be
// decoded any more than encoded. In the dialogue and in batch mode alike.
TEST(Tanglenote, DecodingTellsOfCharactersLeftOutAsDecoded) {
  TempDir dir;
  dir.write("in.enc", "a\tb\r\nc\t\td\r\n");
  RunResult r = tanglenote(dir, {"in.enc", "plain.txt"}, kOpening + "77\ndn");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(
      appear_in_order(r.console, {"Note: 3 characters were left out (only printable characters can be decoded).\n"}))
      << r.console;
  dir.write("key", "77\n");
  dir.write("one.enc", "a\tb\r\n");
  r = run_program(TANGLENOTE_PATH, {{"-d", "-k", "key", "one.enc", "plain.txt"}, {}, dir.path(), {}});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console, "tanglenote: Note: 1 character was left out (only printable characters can be decoded).\n");
  r = run_program(TANGLENOTE_PATH, {{"-e", "-k", "key", "one.enc", "plain.txt"}, {}, dir.path(), {}});
  EXPECT_EQ(r.console, "tanglenote: Note: 1 character was left out (only printable characters can be encoded).\n");
}

TEST(Tanglenote, KeyboardTextWithNoArguments) {
  TempDir dir;
  // Typed: "Hx", backspace, "i", Enter (CR LF in a script is one Enter); Enter
  // alone; then Ctrl-Z in the middle of a line, which keeps the line.
  std::string keys = kOpening + "500\n" + "E" + "Y" + "typed.enc\n" + "N" + "K" + "Hx\bi\r" + "\n" + "\r" + "kept\x1a";
  RunResult r = tanglenote(dir, {}, keys);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(
      appear_in_order(r.console, {"Do you want to put the encoded message in a file? (Y or N) Y\n", "typed.enc\n",
                                  "Do you want to print the encoded message also? (Y or N) N\n",
                                  "Do you want to enter text from a file (F) or the keyboard (K)? K\n", "Hx\bi\r\n"}));
  // The result never reaches the console.
  std::string encoded = dir.read("typed.enc");
  // "Hi" CR LF, the empty line's CR LF, "kept" CR LF, Ctrl-Z
  ASSERT_EQ(encoded.size(), 2u + 2 + 2 + 4 + 2 + 1);
  EXPECT_EQ(encoded.substr(2, 4), "\r\n\r\n");
  EXPECT_EQ(encoded.substr(10), "\r\n\x1a");
  EXPECT_EQ(r.console.find(encoded.substr(0, 2)), std::string::npos);

  dir.write("typed.enc", encoded);
  RunResult back = tanglenote(dir, {"typed.enc", "typed.txt"}, kOpening + "500\ndn");
  EXPECT_EQ(dir.read("typed.txt"), "Hi\r\n\r\nkept\r\n\x1a");
}

TEST(Tanglenote, KeysThatWrapOrAreMissingRoundTrip) {
  const std::string text = "The quick brown fox, 42 times!\r\n\r\n~ {tilde} ~\r\n";
  struct Case {
    const char* typed;
    const char* same_as;
  };
  const std::string many_digits(5000, '9');  // 10^5000 - 1, which is -1 modulo 65536
  for (Case c : {Case{"40000", "-25536"}, Case{"65535", "-1"}, Case{"98304", "-32768"}, Case{many_digits.c_str(), "-1"},
                 Case{"", "0"}, Case{"no digits", "0"}, Case{"65536", "0"}, Case{"  -123", "-123"}}) {
    TempDir dir;
    std::string encoded = encode_file(dir, c.typed, text);
    EXPECT_EQ(encoded, encode_file(dir, c.same_as, text)) << c.typed;
    EXPECT_NE(encoded.substr(0, 10), text.substr(0, 10)) << c.typed;
    dir.write("in.txt", encoded);
    RunResult r = tanglenote(dir, {"in.txt", "out.txt"}, kOpening + c.typed + "\ndn");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("out.txt"), text + "\x1a") << c.typed;
  }
}

TEST(Tanglenote, EndOfKeysAtTheKeyPromptGoesOnToTheModeQuestionAndAbortsThere) {
  TempDir dir;
  dir.write("in.txt", "abc\r\n");
  dir.write("out.enc", "kept");
  // No number is key 0, as an empty line is; the mode question then gets no key.
  RunResult r = tanglenote(dir, {"in.txt", "out.enc"}, kOpening, dir.printer_path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(
      r.console, {"(less than 32768).\n", "decode (D) a message? \nKeyboard input ended!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.enc"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir / "printed"));
}

TEST(Tanglenote, LineReaderRulesForFiles) {
  TempDir dir;
  // An LF alone ends a line as CR LF does; backspace removes; a control byte
  // takes no place; 128-255 are dropped; the last unfinished line is kept.
  std::string text = std::string("ab\ncd\r\n") + "\bxy\b\bz\r" + "A\tB\r\n" +
                     "\x80\xff"
                     "c\n" +
                     "unfinished";
  std::string encoded = encode_file(dir, "9", text);
  std::string reference = encode_file(dir, "9",
                                      "ab\r\ncd\r\nz\r\nA\tB\r\n\x80\xff"
                                      "c\r\nunfinished\r\n");
  EXPECT_EQ(encoded, reference);
  std::string a_b = encode_file(dir, "9", "AB\r\n");
  std::string a_tab_b = encode_file(dir, "9", "A\tB\r\n");
  EXPECT_EQ(a_b, a_tab_b);  // B stays on the odd table after the tab
  EXPECT_EQ(a_tab_b.size(), 2u + 2 + 1);

  // A Ctrl-Z ends the text; the line it cuts is kept.
  std::string stopped = encode_file(dir, "9", "one\r\ntw\x1ao\r\nthree\r\n");
  EXPECT_EQ(stopped, encode_file(dir, "9", "one\r\ntw\r\n"));
}

// A Linux text file, LF line ends, encoded and decoded again: the code is
// worked out by hand from the fixed vectors of key 1234 (golden_test.cpp);
// the decoded file has CR LF line ends and a Ctrl-Z, which the command the
// manual page gives takes off again.
TEST(Tanglenote, LinuxTextFileRoundTrip) {
  TempDir dir;
  const std::string text = "Dear diary,\nToday was fine.\n";
  std::string encoded = encode_file(dir, "1234", text);
  EXPECT_EQ(encoded, "aJ%d(@c}AxW\r\n<%f}dyC}_ye|yJ$\r\n\x1a");
  dir.write("notes.enc", encoded);
  RunResult r = tanglenote(dir, {"notes.enc", "back.txt"}, kOpening + "1234\ndn");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("back.txt"), "Dear diary,\r\nToday was fine.\r\n\x1a");
  std::string strip =
      "tr -d '\\r\\032' < '" + (dir / "back.txt").string() + "' > '" + (dir / "stripped.txt").string() + "'";
  ASSERT_EQ(std::system(strip.c_str()), 0);
  EXPECT_EQ(dir.read("stripped.txt"), text);
}

TEST(Tanglenote, LongLinesAndNamesAreKeptWhole) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 100000; ++i) line += static_cast<char>(32 + (i * 7) % 95);
  std::string encoded = encode_file(dir, "31337", line + "\r\n");
  ASSERT_EQ(encoded.size(), line.size() + 3);
  // Several hundred characters, through folders: one name part may hold 255.
  std::string name;
  for (int i = 0; i < 5; ++i) name += std::string(70, char('a' + i)) + "/";
  std::filesystem::create_directories(dir / name);
  name += std::string(200, 'n');
  dir.write(name, encoded);
  RunResult r = tanglenote(dir, {name, name + ".txt"}, kOpening + "31337\ndn");
  EXPECT_EQ(r.status, 0) << r.console.substr(0, 200);
  EXPECT_EQ(dir.read(name + ".txt"), line + "\r\n\x1a");
}

TEST(Tanglenote, PrinterGetsTheSameBytesAfterTheFile) {
  TempDir dir;
  dir.write("in.txt", "print me\r\nand me\r\n");
  RunResult r = tanglenote(dir, {"in.txt", "out.enc"}, kOpening + "5\ney", dir.printer_path());
  EXPECT_EQ(r.status, 0) << r.console;
  std::string file = dir.read("out.enc"), printed = dir.read("printed");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.back(), '\x1a');
  EXPECT_EQ(printed, file.substr(0, file.size() - 1) + "\f");
}

}  // namespace
