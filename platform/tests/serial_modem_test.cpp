// The Hayes modem emulator: its command language and result codes on their own, the
// phonebook and the telnet decoder, then calls over loopback TCP through the UART.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "serial/modem.h"
#include "serial/phonebook.h"
#include "serial/telnet.h"
#include "serial_support.h"

namespace {

using pc::serial::Modem;
using pc::serial::Phonebook;
using serial_test::machine;
using serial_test::Peer;
using serial_test::Port;
using serial_test::read_until;
using serial_test::run_for;
using serial_test::wait_closed;
using serial_test::write_all;

// Feeds the bytes at time t, polls once at that same time, then reads until read() gives 0, so an
// answer longer than the 256-byte buffer still comes back whole. With the default t the modem's
// time stands still from one call to the next.
std::string say(Modem& m, const std::string& text, double t = 0) {
  for (char c : text) m.write(uint8_t(c), t);
  m.poll(t);
  std::string out;
  uint8_t buf[256];
  while (size_t n = m.read(buf, sizeof buf)) out.append(reinterpret_cast<char*>(buf), n);
  return out;
}

TEST(SerialModem, CommandsAndResultCodes) {
  struct Step {
    std::string in, out;
  };
  const std::string ok = "\r\nOK\r\n", error = "\r\nERROR\r\n";
  // Each inner list is the life of one modem, so a setting made in one step holds in the next.
  // ATE0 is still echoed because echo is on while it is typed; the AT after it brings only the
  // result. ATV0 and ATQ1 already apply to their own result: "0" in digits, and nothing at all. In
  // the last session the backspace turns 49 into 45, which the query then shows as 045.
  const std::vector<std::vector<Step>> sessions = {
      {{"AT\r", "AT\r" + ok}, {"at\r", "at\r" + ok}, {"junk\r", "junk\r"}},
      // Echo off, digits, quiet, and ATZ back to the factory settings.
      {{"ATE0\r", "ATE0\r" + ok},
       {"AT\r", ok},
       {"ATV0\r", "0\r"},
       {"ATDT555-9999\r", "8\r"},
       {"ATQ1\r", ""},
       {"AT\r", ""},
       {"ATZ\r", ok},
       {"AT\r", "AT\r" + ok}},
      // S-registers and their queries.
      {{"ATE0S0?S2?S7?S12?\r",
        "ATE0S0?S2?S7?S12?\r\r\n000\r\n\r\n043\r\n\r\n050\r\n\r\n050\r\n" + ok},
       {"ATS0=2S7=30S12=25\r", ok},
       {"ATS0?S7?S12?\r", "\r\n002\r\n\r\n030\r\n\r\n025\r\n" + ok},
       {"ATS7?\r", "\r\n030\r\n" + ok},
       {"ATS256=1\r", error},
       {"ATS7=300\r", error}},
      // Unknown commands are accepted; bad values of known ones are not.
      {{"ATE0B0L2M1&W&V%C1\\N3I4+FCLASS=0\r", "ATE0B0L2M1&W&V%C1\\N3I4+FCLASS=0\r" + ok},
       {"ATE2\r", error},
       {"AT&D4\r", error},
       {"AT&C1&D2\r", ok},
       {"AT" + std::string(300, 'X') + "\r", error}},
      // Calls that cannot happen without a far end.
      {{"ATE0\r", "ATE0\r" + ok},
       {"ATDT555-9999\r", "\r\nNO ANSWER\r\n"},
       {"ATD\r", "\r\nNO CARRIER\r\n"},
       {"ATO\r", "\r\nNO CARRIER\r\n"},
       {"ATA\r", "\r\nNO CARRIER\r\n"},
       {"ATH\r", ok},
       {"ATDT555-0124;\r", ok},
       {"ATDTbad host!\r", error},
       {"ATX0DT555-9999\r", "\r\nNO ANSWER\r\n"}},
      // A/ repeats the last line; backspace edits the line being typed.
      {{"ATE0S7=33\r", "ATE0S7=33\r" + ok},
       {"A/", "\r\nOK\r\n"},
       {"ATS7=49\b5\r", ok},
       {"ATS7?\r", "\r\n045\r\n" + ok}},
  };
  for (size_t i = 0; i < sessions.size(); ++i) {
    // A new modem for each session, so that echo, result form and registers start from their
    // defaults again.
    Modem m(Phonebook::builtin(), false);
    for (const Step& s : sessions[i])
      EXPECT_EQ(say(m, s.in), s.out) << "session " << i << ": " << s.in;
  }
}

TEST(SerialModem, PhonebookMatchesDigitsOnly) {
  Phonebook b = Phonebook::builtin();
  struct Case {
    const char* dialled;
    uint32_t speed;  // 0: no entry
  };
  // Punctuation and a leading 1 with the area code make no difference: "1-617-555-0124" and "555
  // 0124" find the same entry. A number one digit short, such as 617-555-012, finds nothing, and
  // neither does a network address, though it has digits too.
  for (Case c : {Case{"555-0112", 1200}, Case{"555 0124", 2400}, Case{"(617) 555-0196", 9600},
                 Case{"1-617-555-0124", 2400}, Case{"1 617 555 0112", 1200}, Case{"5550196", 9600},
                 Case{"555-0125", 0}, Case{"617-555-012", 0}, Case{"127.0.0.1:6401", 0}}) {
    SCOPED_TRACE(c.dialled);
    auto e = b.find(c.dialled);
    // Speed 0 in the table stands for no entry, so this one comparison checks both outcomes; the
    // next line keeps the loop from reading an empty optional.
    ASSERT_EQ(e.has_value(), c.speed != 0);
    if (!e) continue;
    EXPECT_EQ(e->speed, c.speed);
    EXPECT_EQ(e->host, "127.0.0.1");
    EXPECT_EQ(e->port, 6401);
    EXPECT_FALSE(e->telnet);
    EXPECT_TRUE(e->service);  // the modem may start the demo service for it
  }
  auto node = b.find("555-0177");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->port, 6402);
  EXPECT_FALSE(node->service);

  // The text mixes what a phonebook may hold: a comment, an empty line, two spaces between fields,
  // a CR before the line feed, and a second entry without the optional telnet mark and speed. Only
  // the two numbers count as entries.
  Phonebook f = Phonebook::parse(
      "# the club\n\n555 1234  bbs.example.org:2323 telnet 9600\r\n1-800-555-0000 [::1]:23\n");
  ASSERT_EQ(f.entries().size(), 2u);
  auto e = f.find("555-1234");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->host, "bbs.example.org");
  EXPECT_EQ(e->port, 2323);
  EXPECT_TRUE(e->telnet);
  EXPECT_EQ(e->speed, 9600u);
  // Written with dashes in the file and found by its digits; the brackets around the IPv6 address
  // are not part of the host.
  EXPECT_EQ(f.find("18005550000")->host, "::1");
  EXPECT_FALSE(f.find("555-0124"));  // a file replaces the built-in numbers
  EXPECT_FALSE(e->service);
  // A file's entry for one of the service's numbers is the service's when it is on this
  // machine.
  Phonebook own = Phonebook::parse(
      "555-0124 127.0.0.1:7000\n1-617-555-0196 localhost:7001\n555-0112 bbs.example.org:23\n"
      "555-1234 127.0.0.1:7002\n");
  // Number and host must both fit. 555-0124 and 555-0196 are the service's numbers on this
  // machine, one by address and one as localhost; 555-0112 is its number on another host; 555-1234
  // is on this machine but not its number.
  EXPECT_TRUE(own.find("555-0124")->service);
  EXPECT_TRUE(own.find("16175550196")->service);
  EXPECT_FALSE(own.find("555-0112")->service);
  EXPECT_FALSE(own.find("555-1234")->service);

  // In turn: no number, no address, a port above 65535, and a last word that is neither the telnet
  // mark nor a speed. parse() throws for such a line, whereas the modem skips one in the folder's
  // file, as a later test shows.
  for (const char* bad : {"host:23\n", "5551234\n", "555 host:99999\n", "555 host:23 fast\n"})
    EXPECT_THROW(Phonebook::parse(bad), std::runtime_error) << bad;
}

TEST(SerialModem, TelnetDecoderStripsAndAnswersAcrossChunks) {
  pc::serial::Telnet t;
  std::vector<uint8_t> data, reply;
  const uint8_t stream[] = {'a', 255, 255, 'b', 255, 253, 24,  255, 251, 1,   255, 253,
                            77,  255, 250, 24,  1,   255, 240, 'c', 255, 253, 24};
  // With one byte per call each command is cut at every possible place, so the decoder has to
  // carry its state from call to call.
  for (uint8_t b : stream) t.receive(&b, 1, data, reply);  // one byte at a time
  // The doubled 255 comes out as one data byte. The literal is split because b and c are hex
  // digits and would otherwise be read as part of the \xff escape.
  EXPECT_EQ(std::string(data.begin(), data.end()),
            "a\xff"
            "bc");
  const std::vector<uint8_t> want = {255, 251, 24, 255, 253, 1,   255, 252, 77, 255,
                                     250, 24,  0,  'A', 'N', 'S', 'I', 255, 240};
  EXPECT_EQ(reply, want);  // the repeated DO TTYPE needs no second answer

  // A runaway subnegotiation is dropped without growing; data after it is intact.
  data.clear();
  reply.clear();
  // The same opening bytes got an answer in the stream above; followed by 10000 bytes of filler
  // they get none, and only "ok" comes through as data.
  std::vector<uint8_t> sub = {255, 250, 24, 1};
  sub.insert(sub.end(), 10000, 'x');
  sub.insert(sub.end(), {255, 240, 'o', 'k'});
  t.receive(sub.data(), sub.size(), data, reply);
  EXPECT_EQ(std::string(data.begin(), data.end()), "ok");
  EXPECT_TRUE(reply.empty());

  // On the way out a data byte of 255 is doubled so that the far end does not take it for the
  // start of a command; other bytes go as they are.
  std::vector<uint8_t> out;
  t.send(255, out);
  t.send('z', out);
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 255, 'z'}));
}

// --- Calls through the UART.

struct Call {
  // The port is built on the machine and declared after it: members are destroyed in reverse
  // order, so the port goes first.
  std::unique_ptr<pc::Machine> m;
  std::unique_ptr<Port> port;
  // phonebook is the path of a file, not its text; bps is the speed the UART is opened at, which
  // CONNECT reports unless a phonebook entry gives the call a lower one.
  explicit Call(const std::string& phonebook = {}, uint32_t bps = 9600) {
    m = machine({"modem", "none", "none", "none"}, true, phonebook);
    port = std::make_unique<Port>(*m);
    port->open(bps);
  }
  // Drops what was received before, so that an older OK or CONNECT cannot pass for this command's
  // answer. What arrives from here on stays in received(), and later checks in the tests search
  // it.
  bool command(const std::string& cmd, const std::string& answer, double limit = 10) {
    port->take();
    port->send(cmd + "\r");
    return port->expect(answer, limit);
  }
};

TEST(SerialModem, DialsPassesDataEscapesAndHangsUp) {
  // The peer's function writes these by reference, so they are declared before it. Locals are
  // destroyed in reverse order: the call first, then the peer, then these.
  std::atomic<bool> closed{false};
  std::string heard;
  Peer peer([&](int fd) {
    write_all(fd, "WELCOME\r\n");
    heard = read_until(fd, "ping");
    write_all(fd, "pong");
    closed = wait_closed(fd);
  });
  Call c;
  EXPECT_FALSE(c.port->carrier());
  ASSERT_TRUE(c.command("ATDT" + peer.addr(), "CONNECT 9600\r\n"));
  EXPECT_TRUE(c.port->carrier());
  ASSERT_TRUE(c.port->expect("WELCOME\r\n"));
  c.port->send("ping");
  ASSERT_TRUE(c.port->expect("pong"));
  // The peer sets heard before it writes "pong", so once "pong" has arrived the string is
  // complete.
  EXPECT_EQ(heard, "ping");

  // Escape: a second of silence, "+++", a second of silence, then OK in command mode.
  c.port->take();
  // Just over the guard time: S12 is 050 by default, counted in fiftieths of a second, which makes
  // one second.
  run_for(*c.m, 1.1);
  // Taken before the pluses go out, so the second checked below is the silence after them, not the
  // one before.
  double start = c.m->clock().now();
  c.port->send("+++");
  ASSERT_TRUE(c.port->expect("\r\nOK\r\n", 3));
  EXPECT_GE(c.m->clock().now() - start, 1.0);
  EXPECT_TRUE(c.port->carrier());  // still connected, in command mode
  ASSERT_TRUE(c.command("ATH", "OK\r\n"));
  EXPECT_FALSE(c.port->carrier());
  EXPECT_TRUE(serial_test::eventually([&] { return closed.load(); }));
}

TEST(SerialModem, PlusesInsideDataDoNotEscape) {
  std::string heard;
  Peer peer([&](int fd) {
    heard = read_until(fd, "x+++y");
    // Keeps the connection open; returning from here would hang up, and the carrier check at the
    // end would fail for the wrong reason.
    wait_closed(fd, 5000);
  });
  Call c;
  ASSERT_TRUE(c.command("ATDT" + peer.addr(), "CONNECT"));
  // The silence before the data is long enough for an escape, so only the x and the y next to the
  // pluses prevent one.
  run_for(*c.m, 1.1);
  c.port->send("x+++y");
  run_for(*c.m, 1.5);
  // The 1.5 s just run exceed the guard time, so a wrong escape would have answered by now. The
  // text since the dial holds the echo and CONNECT, neither of which contains "OK".
  EXPECT_EQ(c.port->received().find("OK"), std::string::npos);
  EXPECT_TRUE(c.port->carrier());
}

TEST(SerialModem, RemoteCloseEndsWithNoCarrierAfterTheData) {
  // The function ends right after its write, which closes the connection, so the close follows
  // close behind the data.
  Peer peer([&](int fd) { write_all(fd, "BYE"); });
  Call c;
  ASSERT_TRUE(c.command("ATDT" + peer.addr(), "CONNECT"));
  ASSERT_TRUE(c.port->expect("NO CARRIER\r\n"));
  std::string got = c.port->received();
  // If "BYE" were missing, find() would return npos, the largest value, and the comparison would
  // fail as it should.
  EXPECT_LT(got.find("BYE"), got.find("NO CARRIER"));
  EXPECT_FALSE(c.port->carrier());
}

TEST(SerialModem, DtrDropHangsUpOnlyWithAmpD2) {
  for (bool hang_up : {true, false}) {
    SCOPED_TRACE(hang_up);
    std::atomic<bool> closed{false};
    Peer peer([&](int fd) { closed = wait_closed(fd, 3000); });
    Call c;
    ASSERT_TRUE(c.command(hang_up ? "AT&D2" : "AT&D0", "OK"));
    ASSERT_TRUE(c.command("ATDT" + peer.addr(), "CONNECT"));
    c.port->set_mcr(0x0A);  // DTR off; RTS and OUT2 stay
    run_for(*c.m, 0.3);
    // Both results follow the setting: with &D2 the carrier drops and NO CARRIER is reported, with
    // &D0 the call goes on and nothing is said.
    EXPECT_EQ(c.port->carrier(), !hang_up);
    EXPECT_EQ(c.port->received().find("NO CARRIER") != std::string::npos, hang_up);
    if (hang_up) {
      EXPECT_TRUE(serial_test::eventually([&] { return closed.load(); }));
    }
    c.port->set_mcr(0x0B);
  }
}

TEST(SerialModem, RefusedCallIsBusy) {
  // A port held bound without listening refuses every call, and no one else can take it.
  int held = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port is left at 0, so bind() picks a free one, and getsockname() below tells which.
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &len), 0);
  Call c;
  // A refused connection gives BUSY, unlike a number the phonebook lacks, which gives NO ANSWER.
  EXPECT_TRUE(c.command("ATDT127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "\r\nBUSY\r\n"));
  EXPECT_FALSE(c.port->carrier());
  close(held);
}

// Writes a temporary phonebook and returns its path; the caller removes the file. mkstemp() fills
// in the X's in place, hence the writable array. The check is an EXPECT because gtest's ASSERT
// macros need a function that returns void.
std::string phonebook_file(const std::string& text) {
  char path[] = "/tmp/serial_phonebook_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  return path;
}

TEST(SerialModem, PhonebookNumberConnectsAtItsSpeed) {
  // A byte takes ten bits on the line with its start and stop bits: 2400 / 10 = 240 bytes a
  // second, so 480 bytes last 2 s. At the UART's own 9600 they would take half a second, which the
  // check below would reject.
  const std::string block(480, 'z');  // two seconds at 2400 bit/s
  Peer peer([&](int fd) {
    write_all(fd, block);
    wait_closed(fd, 5000);
  });
  std::string book = phonebook_file("1-617-555-0124 " + peer.addr() + " 2400\n");
  Call c(book, 9600);
  ASSERT_TRUE(c.command("ATDT1 (617) 555-0124", "CONNECT 2400\r\n"));
  // Drops the CONNECT text so that the count of 480 is of the block alone.
  c.port->take();
  double start = c.m->clock().now();
  ASSERT_TRUE(serial_test::run_until(*c.m, [&] { return c.port->received().size() >= 480; }));
  EXPECT_NEAR(c.m->clock().now() - start, 2.0, 0.1);
  c.command("ATV0", "");
  std::remove(book.c_str());
}

// Without PC_PHONEBOOK the modem reads PHONEBK.TXT of the working folder, before every dial
// again when it has changed: a number added while the machine runs dials at once.
TEST(SerialModem, PhonebookFileOfTheFolderIsReadAgainWhenItChanges) {
  char tmpl[] = "/tmp/serial_folder_XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  Call c;
  c.m->files().set_directory(dir);
  auto save = [&](const std::string& text) {
    c.m->files().replace_all("PHONEBK.TXT",
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  // With a semicolon at its end a dial answers OK instead of CONNECT when the number is in the
  // book, and NO ANSWER when it is not. The commands below thus test the lookup alone; nothing
  // needs to listen on the ports named.
  const std::string ok = "\r\nOK\r\n", no_answer = "\r\nNO ANSWER\r\n";
  EXPECT_TRUE(c.command("ATDT555-0124;", ok));  // built in while the folder has no file
  EXPECT_TRUE(c.command("ATDT555-4000;", no_answer));
  save("555-4000 127.0.0.1:7000 # Added\n");
  EXPECT_TRUE(c.command("ATDT555-4000;", ok));
  EXPECT_TRUE(c.command("ATDT555-0124;", no_answer));  // the file replaces the built-in book
  save("555 nonsense here\n555-4100 127.0.0.1:7000\n");
  EXPECT_TRUE(c.command("ATDT555-4100;", ok));  // a line that does not read is skipped
  EXPECT_TRUE(c.command("ATDT555-4000;", no_answer));
  // Without the folder's file the built-in numbers are back, unlike the named book further down,
  // whose last contents stay in use.
  std::filesystem::remove(dir / "PHONEBK.TXT");
  EXPECT_TRUE(c.command("ATDT555-0124;", ok));
  std::filesystem::remove_all(dir);

  // A file PC_PHONEBOOK names is read again too, and kept when it goes.
  std::string book = phonebook_file("555-5000 127.0.0.1:7000\n");
  Call named(book);
  EXPECT_TRUE(named.command("ATDT555-5000;", ok));
  // Written under another name and then renamed over the book, so that the change appears in one
  // step. The temporary stream closes at the end of this statement, before the rename.
  std::ofstream(book + ".new") << "555-6000 127.0.0.1:7000\n";
  std::filesystem::rename(book + ".new", book);
  EXPECT_TRUE(named.command("ATDT555-6000;", ok));
  EXPECT_TRUE(named.command("ATDT555-5000;", no_answer));
  std::remove(book.c_str());
  EXPECT_TRUE(named.command("ATDT555-6000;", ok));
}

TEST(SerialModem, LowRtsHoldsIncomingDataUnlessFlowControlIsOff) {
  for (bool flow : {true, false}) {
    SCOPED_TRACE(flow);
    Peer peer([&](int fd) {
      // The peer waits for "go", which is sent after RTS is lowered, so the data cannot arrive
      // while RTS is still high.
      read_until(fd, "go");
      write_all(fd, "DATA");
      wait_closed(fd, 5000);
    });
    Call c;
    ASSERT_TRUE(c.command(flow ? "AT&K3" : "AT&K0", "OK"));
    ASSERT_TRUE(c.command("ATDT" + peer.addr(), "CONNECT 9600\r\n"));
    c.port->take();
    c.port->set_mcr(0x09);  // RTS off
    c.port->send("go");
    if (flow) {
      run_for(*c.m, 0.3);  // time for the data to arrive if the modem did not hold it
      EXPECT_EQ(c.port->received(), "");
    } else {
      EXPECT_TRUE(c.port->expect("DATA"));
    }
    c.port->set_mcr(0x0B);
    // With flow control on, this is where the held data comes through. With it off, the "DATA"
    // received earlier satisfies the check, as nothing has been taken since.
    EXPECT_TRUE(c.port->expect("DATA"));
  }
}

// A far end that sends without end into a call whose program holds RTS low: the modem reads
// only a little ahead, so the far end is held back by TCP instead of filling memory.
TEST(SerialModem, HeldCallPushesBackOnTheFarEnd) {
  std::atomic<size_t> sent{0};
  std::atomic<bool> stop{false};
  Peer peer([&](int fd) {
    // A small send buffer keeps what the kernel stores on this side low, so that the count of
    // bytes sent stays near what the modem's side has accepted.
    int small = 32 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string chunk(64 * 1024, 'x');
    while (!stop) {
      // MSG_DONTWAIT lets the loop look at stop even when the connection is full, and MSG_NOSIGNAL
      // turns a write to a closed connection into an error instead of a signal that ends the test.
      ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += size_t(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
      // Waits for room at most 20 ms at a time, so a full connection neither spins the loop nor
      // hides stop.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 20);
    }
  });
  Call c;
  ASSERT_TRUE(c.command("ATDT" + peer.addr(), "CONNECT 9600\r\n"));
  c.port->set_mcr(0x09);          // RTS off
  for (int i = 0; i < 10; ++i) {  // time for the far end to send on both clocks
    // run_for moves the machine's clock, while the sleep gives the peer real time: 2 s of the
    // first and at least 200 ms of the second in all.
    run_for(*c.m, 0.2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One MiB, or 16 of the peer's 64 KiB chunks; a modem that read on without limit would let the
  // count climb past it.
  EXPECT_LT(sent.load(), size_t(1) << 20);
  c.port->set_mcr(0x0B);
  EXPECT_TRUE(c.port->expect("xxxx"));
  stop = true;
}

TEST(SerialModem, TelnetNegotiationIsAnsweredAndIacEscaped) {
  struct Case {
    const char* name;
    bool telnet_entry;
    const char* setup;
    bool telnet;
  };
  // Telnet handling is turned on by the phonebook entry in the first case and by the command in
  // the second; in the third neither asks for it and the bytes must pass untouched.
  for (Case k : {Case{"phonebook entry marked telnet", true, "AT", true},
                 Case{"AT+NET1", false, "AT+NET1", true}, Case{"raw TCP", false, "AT", false}}) {
    SCOPED_TRACE(k.name);
    std::string heard;
    std::atomic<bool> heard_all{false};
    const std::string offer =
        "\xff\xfd\x18\xff\xfb\x01\xff\xfd\x1f\xff\xfb\x63"
        "A\xff\xff"
        "B";
    Peer peer([&](int fd) {
      write_all(fd, offer);
      // "C" goes last, so once it has arrived the modem has dealt with all the commands before it.
      write_all(fd,
                "\xff\xfa\x18\x01\xff\xf0"
                "C");
      heard = read_until(fd, "Z");
      heard_all = true;
      wait_closed(fd, 5000);
    });
    std::string book =
        phonebook_file("555-2323 " + peer.addr() + (k.telnet_entry ? " telnet\n" : "\n"));
    Call c(book);
    ASSERT_TRUE(c.command(k.setup, "OK"));
    ASSERT_TRUE(c.command("ATDT555-2323", "CONNECT 9600\r\n"));
    // Needed before the next line: the C of CONNECT would satisfy it at once.
    c.port->take();
    ASSERT_TRUE(c.port->expect("C"));
    c.port->send(
        "\xff"
        "Z");
    // The peer sets heard_all after heard, so heard may be read once this holds. Its "Z" was sent
    // after the "C" came, hence the answers to the offers are ahead of it.
    ASSERT_TRUE(serial_test::run_until(*c.m, [&] { return heard_all.load(); }));
    if (k.telnet) {
      EXPECT_EQ(c.port->received(),
                "A\xff"
                "BC");
      using namespace std::string_literals;
      // Looks for each answer on its own, in no fixed order. The s suffix makes these std::string
      // literals, which keep the zero bytes; a plain C string would end at the first one.
      for (const std::string& answer : {"\xff\xfb\x18"s, "\xff\xfd\x01"s, "\xff\xfb\x1f"s,
                                        "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s, "\xff\xfe\x63"s,
                                        "\xff\xfa\x18\x00"
                                        "ANSI\xff\xf0"s,
                                        "\xff\xff"
                                        "Z"s})
        EXPECT_NE(heard.find(answer), std::string::npos) << "missing answer of " << answer.size();
    } else {
      // Without telnet the commands reach the program as data, and below its own 255 goes out
      // single.
      EXPECT_EQ(c.port->received(), offer +
                                        "\xff\xfa\x18\x01\xff\xf0"
                                        "C");
      EXPECT_EQ(heard,
                "\xff"
                "Z");
    }
    std::remove(book.c_str());
  }
}

}  // namespace

namespace {

TEST(SerialModem, IncomingCallsRingAndAreAnswered) {
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "S0=2" : "ATA");
    auto m = machine({"modem:answer=0", "none", "none", "none"});
    // Port 0 in the setting lets the system choose, so the number to call has to be asked for.
    int port = m->serial().listening_port(0);
    ASSERT_GT(port, 0);
    Port p(*m);
    p.open(9600);
    if (automatic) {
      p.send("ATS0=2\r");
      ASSERT_TRUE(p.expect("OK\r\n"));
    }
    std::string heard;
    std::atomic<bool> done{false};
    std::thread caller([&] {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        // Sent as soon as the connection stands, before the modem has answered: the text must wait
        // and come after CONNECT.
        write_all(fd, "caller here");
        heard = read_until(fd, "hi");
      }
      close(fd);
      done = true;
    });
    ASSERT_TRUE(p.expect("\r\nRING\r\n"));
    EXPECT_TRUE(m->bus().in(serial_test::kCom1 + 6) & 0x40);  // ring indicator
    if (!automatic) p.send("ATA\r");
    // The longer limit leaves time for the second ring, which the automatic answer waits for.
    ASSERT_TRUE(p.expect("CONNECT 9600\r\n", 20));
    std::string got = p.received();
    size_t rings = 0;
    for (size_t at = 0; (at = got.find("RING", at)) != std::string::npos; ++at) ++rings;
    // S0=2 answers at the second ring; ATA is sent as soon as the first is seen, so there is just
    // one.
    EXPECT_EQ(rings, automatic ? 2u : 1u);
    EXPECT_TRUE(p.carrier());
    ASSERT_TRUE(p.expect("caller here"));
    p.send("hi");
    // The caller closes once it has read "hi", and that ends the call. Joining it next makes heard
    // complete before it is compared.
    EXPECT_TRUE(p.expect("NO CARRIER"));
    caller.join();
    EXPECT_EQ(heard, "hi");
  }
}

}  // namespace
