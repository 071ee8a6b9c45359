/*
 * Follows pictures from text to sent bytes: the shipped set must load without problems, parse()
 * must split a text into commands and captions or say what is wrong with it, and render_picture()
 * must give the expected bytes with or without music. The last test covers how the data folder is
 * found.
 */
#include "tools/velmora/src/gallery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tools/velmora/src/screens.h"

namespace velmora {
namespace {

TEST(Gallery, ShippedPicturesAreValid) {
  std::vector<std::string> problems;
  Gallery g = Gallery::load(VELMORA_PICTURES_DIR, problems);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const auto& a : areas()) EXPECT_NE(g.find(a.picture), nullptr) << a.picture;
  for (const auto& p : g.pictures()) {
    std::string bytes = render_picture(p, true);
    bool has_music = false;
    for (const auto& item : p.items) has_music |= item.command && pxl::is_music(item.text);
    EXPECT_TRUE(has_music || bytes.find("\x1fS") != std::string::npos) << p.name;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  }
}

TEST(Gallery, ParseRejectsBadCommandsWithTheLine) {
  Picture p;
  std::string problem;
  // The \x1f stands in a literal of its own because a hex escape takes in all hex digits that
  // follow: with C14 attached it would be read as one number.
  EXPECT_TRUE(Gallery::parse("Ok",
                             "\x1f"
                             "C14 320,175 100\r\nA caption\r\n\x1fX*\r\n",
                             p, problem));
  EXPECT_EQ(p.name, "ok");
  // Two commands and the caption between them; the "*" typed after X does not come out again
  // below.
  ASSERT_EQ(p.items.size(), 3u);
  EXPECT_EQ(render_picture(p, true),
            "\x1f"
            "C14 320,175 100\r\nA caption\r\n\x1fX\r\n");

  // A caption followed by a command on its line gets no line end, so text on the bottom row
  // does not scroll the picture up.
  ASSERT_TRUE(Gallery::parse("Low",
                             "\x1f"
                             "D10 24 5\r\nLift off!\x1fM L8 C\r\n",
                             p, problem));
  EXPECT_EQ(render_picture(p, true),
            "\x1f"
            "D10 24 5\r\nLift off!\x1fM L8 C\r\n");

  const std::pair<const char*, const char*> bad[] = {
      {"\x1f"
       "C14 320,175 100\r\n\x1f"
       "C16 1,1 1\r\n",
       "line 2"},
      {"\x1f"
       "L1 0,0 639,349 and some more text\r\n",
       "line 1"},
      {"text with a \x1b[2J escape\r\n", "line 1"},
      {"\x1f"
       "BPTALKIN.VOC\r\n",
       "voice"},
      {"", "no commands"},
  };
  for (const auto& [text, reason] : bad) {
    EXPECT_FALSE(Gallery::parse("bad", text, p, problem)) << text;
    EXPECT_NE(problem.find(reason), std::string::npos) << problem;
  }
}

TEST(Gallery, MusicCanBeLeftOut) {
  Picture p;
  std::string problem;
  ASSERT_TRUE(Gallery::parse("m", "\x1fMT120 O3 CDE\r\n\x1fMX1\r\n\x1fP1 2,3\r\n", p, problem));
  // The music commands go together with their line ends, so no blank lines are left in their
  // place.
  EXPECT_EQ(render_picture(p, false), "\x1fP1 2,3\r\n");
}

TEST(Gallery, DataFolderBesideTheProgram) {
  auto dir = std::filesystem::temp_directory_path() / "velmora_gallery_test";
  std::filesystem::create_directories(dir / "bin" / "velmora-data" / "pictures");
  // The program file itself is not made here: its path is enough to find the folder beside it.
  EXPECT_EQ(find_data_dir("", dir / "bin" / "velmora"), dir / "bin" / "velmora-data");
  EXPECT_EQ(find_data_dir("/elsewhere", dir / "bin" / "velmora"), "/elsewhere");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
