// The command table against the recognition it replaced: a nested test of
// the first three columns, kept here as the reference, on every line start
// made of the letters that begin commands and a few others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "command/command.h"
#include "driver/driver.h"

namespace {

namespace tag = zyp::tag;

// The row the nested test chose: the prefix of a command's row, or the tag
// of the report of a misspelling.
std::string reference(char c1, char c2, char c3) {
  switch (c1) {
    case 'c':
      if (c2 == 'o' && c3 == 'm') return "com";
      if (c2 == 'o') return c3 != 'u' ? tag::monitr3 : "cou";
      return c2 != 'a' ? tag::monitr2 : "ca";
    case 'd':
      if (c2 == 'u') return "du";
      if (c2 == 'i') return "di";
      if (c2 != 'e') return tag::monitr4;
      if (c3 == 'l') return "del";
      return c3 != 'f' ? tag::monitr5 : "def";
    case 'e':
      if (c2 == 'n') return "en";
      return c2 != 'x' ? tag::monitr6 : "ex";
    case 'f': return c2 == 'l' ? "fl" : "f";
    case 'g': return "g";
    case 'i': return "i";
    case 'l': return "l";
    case 'm': return "m";
    case 'n': return "n";
    case 'o': return "o";
    case 'p':
      if (c3 == 'i') return "p.i";
      return c3 != 'o' ? tag::monitr10 : "p.o";
    case 'r': return (c2 != 'e' || c3 != 't') ? tag::returnq : "ret";
    case 's': return "s";
    case 't': return c2 == 'a' ? "ta" : "t";
    case 'z': return "z";
    default: return tag::badcmnd;
  }
}

TEST(CommandTable, RecognisesEveryLineAsTheNestedTestDid) {
  auto S = std::make_unique<zyp::State>();
  const std::string chars = "abcdefghijklmnopqrstuvwxyzAPZ09 =*?.";
  int n = 0;
  for (char c1 : chars) {
    if (c1 == ' ') continue;  // a line starts at its first non-blank
    for (char c2 : chars)
      for (char c3 : chars) {
        S->cline[1] = c1;
        S->cline[2] = c2;
        S->cline[3] = c3;
        const zyp::Command& row = zyp::find_command(*S);
        const std::string got = row.run != nullptr ? row.prefix : row.tag;
        ASSERT_EQ(got, reference(c1, c2, c3)) << "line [" << c1 << c2 << c3 << "]";
        ++n;
      }
  }
  EXPECT_EQ(n, 35 * 36 * 36);
}

TEST(CommandTable, EveryCommandRowSaysWhatItDoes) {
  for (int k = 0; k < zyp::kCommandCount; ++k) {
    const zyp::Command& c = zyp::kCommands[k];
    if (c.run != nullptr) EXPECT_NE(std::string(c.what), "") << c.prefix;
    else EXPECT_NE(c.tag, nullptr) << c.prefix;
  }
  // The last row takes every line that no other row matches.
  EXPECT_STREQ(zyp::kCommands[zyp::kCommandCount - 1].prefix, "");
}

}  // namespace
