// The pictures that come with the terminal: KORO1.PXL, which the help promises holds an
// example of every command, and the small gallery. Each is shown as a file sent to the
// screen (every line followed by a carriage return) and must draw without an error.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "korvel/multimedia/pxl_body.h"
#include "media_fixture.h"

namespace korvel {
namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The command bodies of a file: from ASCII 31 to "*", carriage return or the line end.
std::vector<std::string> bodies(const std::string& text) {
  std::vector<std::string> out;
  for (size_t p = text.find('\x1f'); p != std::string::npos; p = text.find('\x1f', p + 1)) {
    size_t end = text.find_first_of("*\r\n", p + 1);
    out.push_back(text.substr(p + 1, end - p - 1));
  }
  return out;
}

struct Pictures : testing::MediaFixture {
  void show(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      feed(line + "\r");
    }
  }
};

TEST_F(Pictures, EveryPictureDrawsWithoutAnError) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PICTURES_DIR)) {
    if (entry.path().extension() != ".PXL") continue;
    ++files;
    std::string text = read(entry.path());
    for (const std::string& b : bodies(text)) {
      EXPECT_LE(b.size(), 28u) << entry.path() << ": " << b;
      EXPECT_NE(parse_body(b, 3, 25).action, PxlAction::none) << entry.path() << ": " << b;
    }
    show(text);
    EXPECT_EQ(t.state.screen_mode, kGraphicsScreen)
        << entry.path();  // the picture stays on the screen
    EXPECT_FALSE(logged("tone 100 549")) << entry.path();
  }
  EXPECT_GE(files, 4);
}

// The texts that the direct-text commands place: the text that follows "D c line column"
// (after the line end that the command swallows) up to the next line end or command.
struct PlacedText {
  int row, col;
  std::string text;
};
std::vector<PlacedText> placed_texts(const std::string& file) {
  std::vector<PlacedText> out;
  for (size_t p = file.find('\x1f'); p != std::string::npos; p = file.find('\x1f', p + 1)) {
    size_t end = file.find_first_of("*\r", p + 1);
    if (end == std::string::npos) break;
    PxlCommand c = parse_body(file.substr(p + 1, end - p - 1), 3, 25);
    if (c.action != PxlAction::direct_text) continue;
    size_t from = file.find_first_not_of("\r\n", end + 1);
    if (from == std::string::npos) continue;
    size_t to = file.find_first_of("\r\n\x1f", from);
    out.push_back({c.whole[1], c.whole[2], file.substr(from, to - from)});
  }
  return out;
}

// A picture file reaches other users as it stands, line ends and all: a text line ended at
// row 24 would scroll the whole picture up by a row and push its top text off the screen.
TEST_F(Pictures, PlacedTextsStayWhereTheyArePutWhenTheFileArrivesFromTheLine) {
  for (const auto& entry : std::filesystem::directory_iterator(PICTURES_DIR)) {
    if (entry.path().extension() != ".PXL") continue;
    std::string text = read(entry.path());
    for (bool from_line : {true, false}) {
      t.state.screen_mode = kTextScreen;  // each file starts on a fresh graphics screen
      if (from_line)
        feed(text);
      else
        show(text);
      for (const PlacedText& p : placed_texts(text)) {
        std::string shown;
        for (size_t i = 0; i < p.text.size(); ++i) shown.push_back(grid(p.row, p.col + int(i)));
        EXPECT_EQ(shown, p.text) << entry.path() << (from_line ? " from the line" : " shown");
      }
    }
  }
}

TEST_F(Pictures, Koro1HoldsAnExampleOfEveryCommand) {
  std::set<char> letters;
  for (const std::string& b : bodies(read(std::string(PICTURES_DIR) + "/KORO1.PXL")))
    letters.insert(b[0]);
  for (char c : std::string("ACDEFLMPRSTVWX"))
    EXPECT_TRUE(letters.count(c)) << "no example of " << c;
}

}  // namespace
}  // namespace korvel
