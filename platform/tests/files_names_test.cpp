// DOS names, wildcard patterns and the text line splitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/dos_name.h"
#include "files/line_buffer.h"
#include "platform/files.h"

namespace {

using pc::files::canonical_name;
using pc::files::LineBuffer;

// Accepted names have a base of 1 to 8 characters and an optional extension of up to 3, and come
// back in upper case. Outer spaces and a final dot are dropped, while spaces inside are refused.
TEST(DosNames, CanonicalFormOrRefusal) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"korvel.set", "KORVEL.SET"},
      {"  A.TXT ", "A.TXT"},
      {"a.", "A"},
      {"README", "README"},
      {"KELD0630.SDW", "KELD0630.SDW"},
      {"x-1_~!.$$$", "X-1_~!.$$$"},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"../X", nullptr},
      {"A/B", nullptr},
      {"A\\B", nullptr},
      {"C:A.TXT", nullptr},
      {".TXT", nullptr},
      {"A.B.C", nullptr},
      {"A B", nullptr},
      {"NINECHARS.TXT", nullptr},
      {"A.TEXT", nullptr},
      {"A<B", nullptr},
      {"A>NUL", nullptr},
      {"A|B", nullptr},
      {";rm", nullptr},
      {"A*.TXT", nullptr},
      {"A\tB", nullptr},
      {"caf\xc3\xa9", nullptr},
  };
  for (const auto& c : cases) {
    auto got = canonical_name(c.in);
    if (c.out) {
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(*got, c.out) << c.in;
    } else {
      EXPECT_FALSE(got.has_value()) << c.in << " -> " << got.value_or("");
    }
    // valid_dos_name() runs over the same table, so the two functions cannot come to disagree on
    // these names.
    EXPECT_EQ(pc::valid_dos_name(c.in), c.out != nullptr) << c.in;
  }
}

TEST(DosNames, WildcardMatching) {
  // Base and extension are matched separately. That is why "*" alone rejects HAS.EXT, and why
  // "*.*" accepts NOEXT with its empty extension.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.PXL", "PICTURE.PXL", true},
      {"*.pxl", "picture.PxL", true},
      {"*.PXL", "PICTURE.PXR", false},
      {"*.PXL", "PXL", false},
      {"*.*", "ANY.TXT", true},
      {"*.*", "NOEXT", true},
      {"*", "NOEXT", true},
      {"*", "HAS.EXT", false},
      {"*.", "NOEXT", true},
      {"KELD????.SDW", "KELD0630.SDW", true},
      {"KELD????.SDW", "KELD630.SDW", true},  // "?" matches nothing at the end of a part
      {"KELD????.SDW", "KELD06300.SDW", false},
      {"KELD*.SDW", "KELD1300.SDW", true},
      {"KELD*.SDW", "KEL.SDW", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},  // but not in the middle
      {"A?", "A", true},
      {"??", "ABC", false},
      {"AB*XY.TXT", "ABCD.TXT", true},  // after "*" the rest of the part does not count
      {"*.T?", "A.T", true},
      {"*.T?", "A.TXT", false},
      {"*.*", "bad name", false},
      {"../*", "X", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Feeds `text` in pieces of `chunk` bytes and collects the lines, checking that the end is
// reported exactly when no line is left.
std::vector<std::string> split(const std::string& text, size_t chunk) {
  LineBuffer lb;
  size_t fed = 0;
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    // Asks for lines before feeding anything, as a reader would. The buffer hands out what it
    // holds and requests data only when it cannot decide.
    auto r = lb.next(line);
    if (r == LineBuffer::Result::kLine) {
      lines.push_back(line);
      continue;
    }
    if (r == LineBuffer::Result::kEnd) break;
    if (fed >= text.size()) {
      // Called once the text has run out. It tells the buffer that no more bytes will come, which
      // releases a last line that has no line end.
      lb.finish();
    } else {
      size_t n = std::min(chunk, text.size() - fed);
      lb.feed(std::string_view(text).substr(fed, n));
      fed += n;
    }
  }
  return lines;
}

TEST(LineBuffer, LineEndsInEveryPieceSize) {
  using V = std::vector<std::string>;
  // The case with a NUL byte gives its length of 8 explicitly, because a plain literal would stop
  // at the NUL.
  struct Case {
    std::string text;
    V lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"last line", {"last line"}},
      {"text\x1Ahidden\r\n", {"text"}},
      {"line\r\n\x1A\r\nhidden", {"line"}},
      {"\x1A", {}},
      {"cr\r\x1A", {"cr"}},
      {std::string("nul\0byte", 8) + "\r\n", {std::string("nul\0byte", 8)}},
  };
  // Pieces of one byte split every CR LF pair, while 1000 delivers each text whole. The lines must
  // not depend on where the pieces break.
  for (const auto& c : cases)
    for (size_t chunk : {1, 2, 3, 5, 1000}) EXPECT_EQ(split(c.text, chunk), c.lines) << c.text;
}

TEST(LineBuffer, PeekSeesPendingLineFeedAndEofMark) {
  LineBuffer lb;
  std::string line;
  lb.feed("abc\r");
  // The line is delivered as soon as the CR is seen, without waiting to learn whether an LF
  // follows.
  ASSERT_EQ(lb.next(line), LineBuffer::Result::kLine);
  // Whether anything follows the CR is not known until more bytes come.
  EXPECT_EQ(lb.peek(), LineBuffer::Result::kNeedData);
  lb.feed("\n\x1A");
  // The LF belongs to the earlier CR and the mark ends the text, so peek() must not announce
  // another line.
  EXPECT_EQ(lb.peek(), LineBuffer::Result::kEnd);
}

TEST(LineBuffer, OverlongLinesComeInPieces) {
  // A line of exactly the maximum length stays whole, and its CR LF must not produce an extra
  // empty line.
  std::string exact(LineBuffer::kMaxLine, 'x');
  EXPECT_EQ(split(exact + "\r\nnext", 4096), (std::vector<std::string>{exact, "next"}));
  std::string longer(LineBuffer::kMaxLine + 10, 'y');
  auto lines = split(longer + "\r\n", 4096);
  ASSERT_EQ(lines.size(), 2u);
  // The first piece is filled to the limit and the 10 bytes left over become the next line, so
  // nothing is lost.
  EXPECT_EQ(lines[0].size(), LineBuffer::kMaxLine);
  EXPECT_EQ(lines[1], std::string(10, 'y'));
}

}  // namespace
