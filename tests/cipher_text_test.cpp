// A cryptogram's text as the solver reads it: the line rules, each line end
// as it stood, whatever the reads cut it into.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/io/input_stream.hpp"
#include "core/word/cipher_text.hpp"

namespace {

struct Case {
  std::string text;
  std::string read;      // as stated by the rules, not by the code
  bool stopped_early;
};

CipherText read_through(const std::string& text, size_t buffer_size) {
  char name[] = "/tmp/cipher_text_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  InputStream in(buffer_size);
  EXPECT_TRUE(in.open(name));
  ::unlink(name);
  CipherText read = read_cipher_text(in);
  EXPECT_FALSE(in.read_failed());
  return read;
}

TEST(CipherText, TheLineRulesKeepEachLineEndAsItStoodAtEveryCutOfTheReads) {
  const Case cases[] = {
      {"AB\r\nCD\nEF\rGH", "AB\r\nCD\nEF\rGH", false},          // each kind of line end; the last line has none
      {"\r\n\r\n\n\r", "\r\n\r\n\n\r", false},                   // empty lines only
      {"ABX\bC\r\n\bD\r\n", "ABC\r\nD\r\n", false},              // a backspace takes the byte before, not a line end
      {"A\b\b\bB\n", "B\n", false},                              // more backspaces than bytes
      {"AB\r\nCD\x1a" "EF\r\n", "AB\r\nCD", true},               // a Ctrl-Z ends the text; more follows
      {"AB\r\n\x1a", "AB\r\n", false},                           // a Ctrl-Z last: nothing follows
      {"", "", false},
      {"\xE2\x80\x99Hi\t\x01\xff\r\n", "\xE2\x80\x99Hi\t\x01\xff\r\n", false},  // every other byte as it is
  };
  for (const Case& c : cases)
    for (size_t buffer : {1, 2, 3, 5, 64}) {
      CipherText read = read_through(c.text, buffer);
      EXPECT_EQ(read.text, c.read) << "buffer " << buffer;
      EXPECT_EQ(read.stopped_early, c.stopped_early) << "buffer " << buffer;
    }
}

TEST(CipherText, AKeyReplacesEveryLetterOfEitherCaseAndNothingElse) {
  std::array<char, 26> key;
  for (size_t i = 0; i < 26; ++i) key[i] = static_cast<char>('Z' - i);
  EXPECT_EQ(apply_key("Abz, yes!\r\n[`{@", key), "ZYA, BVH!\r\n[`{@");
}

}  // namespace
