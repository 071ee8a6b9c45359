#pragma once
// A terminal with the transfer module on a headless machine: a fresh folder as its current
// directory, COM2 on a small fake UART with carrier, and keys queued by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "korvel/core/settings_file.h"
#include "korvel/core/tests/terminal_fixture.h"
#include "korvel/serial/tests/fake_uart.h"
#include "korvel/transfer/install_transfer.h"

namespace korvel::testing {

struct TransferFixture : TerminalFixture {
  FakeUart com2{m, 0x2F8, 3, 1};
  TransferModule* tm = nullptr;
  std::filesystem::path dir;

  void SetUp() override {
    TerminalFixture::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("korvel-transfer-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    m.files().set_directory(dir);
    t.settings = first_time_settings("COM2:2400,N,8,1,RB16384", "555-0124");
    com2.msr |= 0x80;  // carrier
    t.serial.open(t.settings.com_spec);
    open_download_resume_file(t);
    tm = &install_transfer(t);
  }
  void TearDown() override {
    t.serial.close();
    t.download_resume_file.close();
    std::filesystem::remove_all(dir);
  }

  void type(std::string_view text) {
    for (char c : text) m.keyboard().push(pc::key_for_char(uint8_t(c)));
  }
  void key(uint8_t scan) { m.keyboard().push(pc::KeyPress{0, scan}); }
  void run_key(uint8_t scan) { t.commands[scan](t); }

  std::string file(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void put_file(const std::string& name, std::string_view bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // Text as the serial line delivers it, through the receive poll.
  void receive(std::string_view bytes) {
    com2.arrive(bytes);
    receive_poll(t);
  }
  std::string screen_text() {
    std::string s;
    for (int r = 1; r <= t.state.screen_rows; ++r) s += screen_row(r) + "\n";
    return s;
  }
};

}  // namespace korvel::testing
