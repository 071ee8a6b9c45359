#pragma once
// A terminal with the multimedia module on a headless machine with a virtual clock; the
// sound log is captured in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/execute_command.h"
#include "korvel/multimedia/install_multimedia.h"
#include "platform/machine.h"

namespace korvel::testing {

inline std::string fresh_capture_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  auto dir = std::filesystem::temp_directory_path() / "korvel_multimedia_tests" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline pc::Config media_config(pc::Adapter adapter = pc::Adapter::kVga) {
  pc::Config c = pc::Config::quiet();
  c.adapter = adapter;
  c.capture_dir = fresh_capture_dir();
  return c;
}

struct MediaFixture : ::testing::Test {
  pc::Machine m{media_config()};
  Terminal t{m};
  MultimediaModule* mm = nullptr;

  void SetUp() override {
    m.text().set_text_mode(t.state.screen_rows);
    clear_screen(t);
    mm = &install_multimedia(t);
  }
  // Bytes as they arrive from the line.
  void feed(std::string_view bytes) {
    for (char c : bytes) process_character(t, uint8_t(c));
  }
  // One framed command, ended by carriage return and line feed.
  void command(std::string_view body) {
    feed("\x1f");
    feed(body);
    feed("\r\n");
  }
  void execute(std::string_view body) {
    Media md = mm->media(t);
    execute_command(md, body);
  }
  int pixel(int x, int y) const { return m.video().pixel_at(x, y); }
  char grid(int row, int col) { return char(m.text().char_at(row, col)); }
  std::string sound_log() const {
    std::ifstream in(m.config().capture_dir + "/sound.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool logged(std::string_view needle) const {
    return sound_log().find(needle) != std::string::npos;
  }
};

}  // namespace korvel::testing
