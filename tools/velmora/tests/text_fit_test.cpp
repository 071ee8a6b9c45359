/*
 * Checks that text is broken at blanks to fit a width, with a separate limit for the first piece,
 * and that finished lines keep within kLineWidth and end in CR LF.
 */
#include "tools/velmora/src/text_fit.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(TextFit, WrapsAtBlanksWithinTheWidth) {
  struct Case {
    std::string text;
    // first limits the opening piece and width the later ones: with 7 and 20, "one two" fills its
    // 7 exactly and "three" moves on.
    std::size_t first, width;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", 10, 10, {""}},
      {"short", 10, 10, {"short"}},
      {"exactly ten", 11, 11, {"exactly ten"}},
      {"one two three four", 9, 9, {"one two", "three", "four"}},
      {"one two three", 7, 20, {"one two", "three"}},
      {"abcdefghijkl", 5, 5, {"abcde", "fghij", "kl"}},  // no blank: cut
      {"ab   cd", 2, 2, {"ab", "cd"}},                   // blanks at the break go
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_text(c.text, c.first, c.width), c.pieces) << c.text;
}

TEST(TextFit, LinesNeverReachTheLastColumn) {
  std::string text;
  for (int i = 0; text.size() < 400; ++i) text += "word" + std::to_string(i) + " ";
  for (std::size_t lead : {0u, 5u, 22u, 78u}) {
    std::string out = fit_lines(std::string(lead, '>'), lead, text);
    std::size_t start = 0;
    for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2)
      EXPECT_LE(end - start, kLineWidth) << lead;
    EXPECT_EQ(start, out.size());
  }
  EXPECT_EQ(fit_lines("\x1b[1;36;40mAnn: ", 5, "hi"), "\x1b[1;36;40mAnn: hi\r\n");
  // Three blanks, the nine characters of "Password:" and one blank make 13; the colour sequences
  // count for nothing.
  EXPECT_EQ(visible_width("\x1b[1;33;40m   Password: \x1b[1;37;40m"), 13u);
}

}  // namespace
}  // namespace velmora
