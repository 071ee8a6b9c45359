// The graphics design system on ALT-G: the grid, typed commands and the star commands, and
// GRAPHICS.PXL as it writes and reads it; the picture editor when it can be started.
#include "korvel/multimedia/design_system.h"

#include <filesystem>
#include <fstream>

#include "korvel/core/tests/settings_disk.h"
#include "korvel/multimedia/record_command.h"
#include "media_fixture.h"

namespace korvel {
namespace {

constexpr uint8_t kAltG = 34, kAltZ = 44;

struct Design : testing::MediaFixture {
  std::filesystem::path dir;
  void SetUp() override {
    MediaFixture::SetUp();
    dir = std::filesystem::path(m.config().capture_dir) / "cwd";
    std::filesystem::create_directories(dir);
    m.files().set_directory(dir);
  }
  // The keyboard buffer holds 64 keys: a run types fewer.
  void type(const std::string& keys) {
    ASSERT_LE(keys.size(), 64u);
    for (char c : keys) m.keyboard().push(pc::key_for_char(uint8_t(c)));
  }
  void run(const std::string& keys, uint8_t command = kAltG) {
    type(keys);
    t.commands[command](t);
  }
  std::string file(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string entry(int n) { return picture_entry(t.picture_list, n); }
};

TEST(DesignInput, StarCommandsAndCommands) {
  struct Case {
    const char* input;
    DesignInput kind;
  } cases[] = {{"", DesignInput::help},          {"*?", DesignInput::help},
               {"*D", DesignInput::delete_last}, {"*E", DesignInput::end},
               {"*G", DesignInput::get},         {"*L", DesignInput::list},
               {"*X", DesignInput::command},     {"C14 320,175 100", DesignInput::command},
               {" *E", DesignInput::command}};
  for (const Case& c : cases) EXPECT_EQ(classify_design_input(c.input), c.kind) << c.input;
}

TEST_F(Design, TypedCommandsAreStoredUpperCasedAndSavedOnEnd) {
  run("c14 320,175 100\r" + std::string(40, 'p') + "\r*E\r");
  ASSERT_EQ(t.picture_list.picture_count, 2);
  EXPECT_EQ(entry(1), "C14 320,175 100");
  EXPECT_EQ(entry(2), std::string(30, 'P'));
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C14 320,175 100\r\n\x1f" +
                std::string(30, 'P') + "\r\n");
  EXPECT_EQ(t.state.screen_mode, kTextScreen);  // back on the cleared text screen
  // Saved through a file beside it that took its place: nothing else is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(Design, AltZOpensTheSameDesignMode) {
  run("c14 320,175 100\r*E\r", kAltZ);
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C14 320,175 100\r\n");
}

TEST_F(Design, ListSavesAndHelpWaitsForAKey) {
  // *L lists and saves and the design goes on; the help screen takes the blank as its key.
  run("c14 320,175 100\r*L\r*?\r c1 1,1 1\r*D\r*E\r");
  EXPECT_EQ(t.picture_list.picture_count, 1);
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C14 320,175 100\r\n");
}

TEST_F(Design, DeleteGetAndListWithAnEmptyList) {
  put("GRAPHICS.PXL", "old\r\n");
  // *D and *L with nothing typed change nothing; *E saves nothing.
  run("*D\r*L\r*E\r");
  EXPECT_EQ(t.picture_list.picture_count, 0);
  EXPECT_EQ(file("GRAPHICS.PXL"), "old\r\n");

  // *G replaces the list: a leading ASCII 31 is dropped, lines without it are taken as
  // they are, empty lines are skipped, a lone ASCII 31 is an empty entry.
  put("GRAPHICS.PXL",
      "\x1f"
      "C1 1,1 5\r\nL2 0,0 9,9\r\n\r\n\x1f\r\n\x1f" +
          std::string(35, 'Q') + "\r\n");
  run("xyz\r*G\r*D\r*E\r");
  ASSERT_EQ(t.picture_list.picture_count, 3);
  EXPECT_EQ(entry(1), "C1 1,1 5");
  EXPECT_EQ(entry(2), "L2 0,0 9,9");
  EXPECT_EQ(entry(3), "");
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C1 1,1 5\r\n\x1fL2 0,0 9,9\r\n\x1f\r\n");
}

TEST_F(Design, MissingFileAndFullDiskAreReportedAndTheTerminalGoesOn) {
  run("*G\rc1 1,1 1\r*E\r");
  EXPECT_EQ(t.picture_list.picture_count, 1);
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C1 1,1 1\r\n");

  // A full disk: the old GRAPHICS.PXL stays whole and nothing is left beside it.
  {
    testing::FileSizeLimit full(4);
    run("c2 2,2 2\r*E\r");
  }
  EXPECT_EQ(t.picture_list.picture_count, 2);
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C1 1,1 1\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(Design, WithoutGraphicsThePromptAndFileStillWork) {
  t.state.multimedia_mode = 1;
  run("c14 320,175 100\r*E\r");
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  EXPECT_EQ(file("GRAPHICS.PXL"),
            "\x1f"
            "C14 320,175 100\r\n");
}

TEST_F(Design, ThePictureEditorRunsWhenItCanBeFound) {
  std::filesystem::path editor = dir / "pxldraw";
  std::ofstream(editor) << "#!/bin/sh\necho ran > EDITOR.RAN\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  run("");
  EXPECT_EQ(file("EDITOR.RAN"), "ran\n");
  EXPECT_EQ(t.state.screen_mode, kTextScreen);
  EXPECT_FALSE(std::filesystem::exists(dir / "GRAPHICS.PXL"));
}

}  // namespace
}  // namespace korvel
