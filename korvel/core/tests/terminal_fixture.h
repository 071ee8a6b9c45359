#pragma once
// A terminal on a headless machine with a virtual clock, for tests of the screen logic.
#include <gtest/gtest.h>

#include <string>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel::testing {

inline pc::Config headless_config() {
  return pc::Config::quiet();
}

struct TerminalFixture : ::testing::Test {
  pc::Machine m{headless_config()};
  Terminal t{m};

  void SetUp() override {
    t.m.text().set_text_mode(t.state.screen_rows);
    clear_screen(t);
  }
  void feed(std::string_view bytes) {
    for (char c : bytes) process_character(t, uint8_t(c));
  }
  // What the screen shows on a row, 80 characters.
  std::string screen_row(int r) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s.push_back(char(m.text().char_at(r, c)));
    return s;
  }
  std::string store_row(int r) { return std::string(line_text(t.screen_line_store.line(r))); }
  static std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
  }
};

}  // namespace korvel::testing
