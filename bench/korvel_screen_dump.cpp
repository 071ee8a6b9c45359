// What korvel's screen holds after each benchmark stream, for comparing two builds byte for
// byte. Run by hand:
//   build/bin/bench_korvel_screen_dump OUT_FILE
// Each stream (plain, ANSI, dense ANSI: five blocks and a piece of a sixth) goes from a
// loopback TCP far end through the UART, interrupt handler, ring buffer, receive poll,
// character processor and text screen, as in bench_korvel_stream_bench. Then every cell
// (character and attribute), the stored screen lines, the scroll-back lines, the cursor and
// the colours are written to OUT_FILE, one stream after another. Two builds that draw the
// same give the same file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel_streams.h"
#include "platform/machine.h"

namespace {

// Connects to the line's port and sends `stream` once, then stays connected until done.
void send_all(int port, const std::string& stream, int& fd) {
  fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
  for (size_t off = 0; off < stream.size();) {
    ssize_t n = send(fd, stream.data() + off, stream.size() - off, MSG_NOSIGNAL);
    if (n <= 0) std::abort();
    off += size_t(n);
  }
}

std::string dump_after(const std::string& stream) {
  pc::Config c = pc::Config::quiet();
  c.pacing = false;
  c.virtual_clock = false;
  c.com = {"listen:0", "none", "none", "none"};
  pc::Machine m(c);
  korvel::Terminal t(m);
  t.serial.open("COM1:9600,N,8,1,RB16384");
  t.m.text().set_text_mode(25);
  korvel::clear_screen(t);
  int fd = -1;
  std::thread far([&] { send_all(m.serial().listening_port(0), stream, fd); });
  size_t got = 0;
  auto progress = std::chrono::steady_clock::now();
  while (got < stream.size()) {
    m.service();
    int16_t waiting = t.serial.count();
    korvel::receive_poll(t);
    if (waiting > 0) {
      got += size_t(waiting);
      progress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - progress > std::chrono::seconds(10)) {
      std::fprintf(stderr, "the line stalled after %zu of %zu bytes\n", got, stream.size());
      std::abort();
    }
  }
  far.join();
  close(fd);
  std::string out;
  char buf[160];
  for (int r = 1; r <= 25; ++r) {
    for (int col = 1; col <= 80; ++col) {
      out += char(m.text().char_at(r, col));
      out += char(m.text().attr_at(r, col));
    }
    out += '\n';
  }
  for (int r = 1; r <= korvel::ScreenLineStore::kLines; ++r)
    out += std::string(korvel::line_text(t.screen_line_store.line(r))) + "\n";
  for (int r = 1; r <= korvel::ScrollBackStore::kLines; ++r)
    out += std::string(korvel::line_text(t.scroll_back_store.line(r))) + "\n";
  std::snprintf(buf, sizeof buf, "cursor %d,%d screen %d,%d attribute %02X colours %d/%d\n",
                t.state.cursor_row, t.state.cursor_col, m.text().row(), m.text().col(),
                m.text().attribute(), t.state.text_colour, t.state.back_colour);
  out += buf;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FILE\n", argv[0]);
    return 2;
  }
  std::ofstream f(argv[1], std::ios::binary);
  struct Kind {
    const char* name;
    std::string block;
  } kinds[] = {{"plain", bench_streams::plain_block()},
               {"ansi", bench_streams::ansi_block()},
               {"dense", bench_streams::dense_block()}};
  for (const Kind& k : kinds) {
    std::string stream;
    for (int i = 0; i < 5; ++i) stream += k.block;
    stream += k.block.substr(0, 40001);
    std::string d = dump_after(stream);
    f << "== " << k.name << " (" << stream.size() << " bytes)\n" << d;
    unsigned long sum = 0;
    for (unsigned char ch : d) sum = sum * 31 + ch;
    std::printf("%-6s %8zu bytes, screen checksum %016lx\n", k.name, stream.size(), sum);
  }
  return f ? 0 : 1;
}
