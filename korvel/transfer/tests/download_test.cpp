// The background download: request and frame formats byte for byte, the resume record, and
// the `download_state` machine driven by turn signals and frames through the terminal's
// own stream, including rejected frames, a cancel, a cut-off line and a resume.
#include <cstdio>

#include "korvel/core/key_codes.h"
#include "korvel/core/main_loop.h"
#include "korvel/transfer/background_download.h"
#include "korvel/transfer/download_formats.h"
#include "transfer_fixture.h"

namespace korvel {
namespace {

// A number wider than the field is not cut and would shift the fields after it, so callers keep
// within the width.
std::string right(int32_t n, size_t width) {
  std::string s = std::to_string(n);
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// The whole is 3 + 6 + 8 + 20 + 2 = 39 bytes: the ASCII 4 and the 38 that follow it.
std::string start_reply_frame(int total, int32_t size, std::string name) {
  name.resize(20, ' ');
  return "\x04*U" + right(total, 6) + right(size, 8) + name + "**";
}

// Short data is filled up with 0x1A before the sum is taken, so the sum covers all 128 bytes; it
// is then appended twice.
std::string packet(std::string_view data) {
  std::string p(data);
  p.resize(128, '\x1a');
  char sum = char(packet_sum(p));
  return p + sum + sum;
}

// A data frame of `count` packets from block `first` of `source`.
std::string data_frame(const std::string& source, int first, int count) {
  std::string f = "\x04*U01" + right(first, 8) + right(count, 2);
  for (int b = first; b < first + count; ++b) {
    // Blocks count from 1, so block 17 starts at byte 2048. A block past the end of the source
    // becomes a packet of padding alone, which lets a frame run beyond the last block.
    size_t at = size_t(b - 1) * 128;
    f += packet(at < source.size() ? std::string_view(source).substr(at, 128) : "");
  }
  return f + "**";
}

std::string source_bytes(size_t n) {
  std::string s;
  // i * 31 alone would repeat every 256 bytes; the i / 7 term makes blocks two apart differ.
  for (size_t i = 0; i < n; ++i) s.push_back(char((i * 31 + i / 7) & 0xFF));
  return s;
}

struct KorvelDownload : testing::TransferFixture {
  // Text from the service, then one main-loop turn.
  void service(std::string_view bytes) {
    com2.arrive(bytes);
    main_loop_turn(t);
  }
  std::string sent() {
    std::string s = com2.tx;
    com2.tx.clear();
    return s;
  }
  void start(std::string_view answers) {
    type(answers);
    run_key(scan::kAltR);
    main_loop_turn(t);  // state 1: the start request goes out at once
  }
  std::string resume_record() {
    std::vector<uint8_t> r = t.download_resume_file.read(1);
    return std::string(r.begin(), r.end());
  }
  void put_resume_record(const ResumeRecord& r) {
    std::string text = format_resume_record(r);
    t.download_resume_file.write(1, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The service's frames of `source` at every turn signal until its done reply.
  void serve_to_the_end(const std::string& source, int packets) {
    for (int turn = 0; turn < 10000 && state() != 0; ++turn) {
      service("\x1a");
      std::string asked = sent();
      if (asked == done_request()) {
        service("\x04*UDONE**");
      } else if (asked.size() == kRequestLength) {
        int first = std::stoi(asked.substr(3, asked.find(';') - 3));
        service(data_frame(source, first, packets));
      }
    }
  }
  int16_t state() const { return t.state.download_state; }
};

TEST(KorvelDownloadFormats, RequestsAndResumeRecord) {
  EXPECT_EQ(start_request(), "\x04*D@@          D*");
  EXPECT_EQ(done_request(), "\x04*D**          D*");
  EXPECT_EQ(block_request(17, 16), "\x04*D 17; 16     D*");
  EXPECT_EQ(block_request(1, 1), "\x04*D 1; 1       D*");
  EXPECT_EQ(block_request(32000, 16).size(), kRequestLength);
  // Past the 16-bit range the request keeps its form, up to the start reply's six digits.
  EXPECT_EQ(block_request(32769, 16), "\x04*D 32769; 16  D*");
  EXPECT_EQ(block_request(999999, 16), "\x04*D 999999; 16 D*");
  ResumeRecord r{"GAME.ZIP", "GAMES.ZIP           ", 5000, 17, 40};
  std::string text = format_resume_record(r);
  EXPECT_EQ(text, "GAME.ZIP            GAMES.ZIP            5000    17      40     ");
  std::optional<ResumeRecord> back = parse_resume_record(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->local_name, "GAME.ZIP");
  EXPECT_EQ(back->first_block, 17);
  EXPECT_EQ(back->total_blocks, 40);
  EXPECT_EQ(back->file_size, 5000);
  EXPECT_FALSE(parse_resume_record(std::string(64, ' ')));
  EXPECT_FALSE(parse_resume_record(std::string(64, '\0')));
  // Records that make no sense read as blank; one whose last frame began at the last block
  // is a finished download and reads as it is.
  struct Blocks {
    int32_t first, total;
    bool read;
  };
  for (Blocks b : {Blocks{0, 40, false}, Blocks{-3, 40, false}, Blocks{41, 40, false},
                   Blocks{1, 0, false}, Blocks{40, 40, true}, Blocks{40000, 40010, true}}) {
    r.first_block = b.first;
    r.total_blocks = b.total;
    EXPECT_EQ(parse_resume_record(format_resume_record(r)).has_value(), b.read) << b.first;
  }
}

TEST(KorvelDownloadFormats, FrameChecks) {
  EXPECT_EQ(check_frame_header("01       1 1", 1, 1), "");
  EXPECT_EQ(check_frame_header("02       1 1", 1, 1), "T");
  EXPECT_EQ(check_frame_header("01       1 4", 1, 1), "S");
  EXPECT_EQ(check_frame_header("01       2 1", 1, 1), "B");
  EXPECT_EQ(check_frame_header("01      1716", 17, 16), "");
  std::string good = packet("abc");
  EXPECT_EQ(check_packet(good), "");
  std::string copies = good;
  copies[129] = char(copies[129] + 1);
  EXPECT_EQ(check_packet(copies), "D");
  std::string sum = good;
  sum[0] = 'x';
  EXPECT_EQ(check_packet(sum), "C");
  std::optional<StartReply> r =
      parse_start_reply(start_reply_frame(40, 5000, "GAMES.ZIP").substr(3));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->total_blocks, 40);
  EXPECT_EQ(r->file_size, 5000);
  EXPECT_FALSE(parse_start_reply(std::string(36, ' ')));
  r = parse_start_reply(start_reply_frame(40000, 5120000, "BIG.DAT").substr(3));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->total_blocks, 40000);
}

TEST_F(KorvelDownload, HighSpeedFortyBlocksFromRequestToRename) {
  std::string source = source_bytes(40 * 128 - 50);
  put_file("OUT.BIN", "old contents");
  start("H\rOUT.BIN\ry\r");
  EXPECT_EQ(sent(), start_request());
  EXPECT_EQ(state(), kDownloadStartSent);
  EXPECT_EQ(screen_row(25).substr(0, 27), "Receiving file from Velmora");

  service(start_reply_frame(40, int32_t(source.size()), "GAMES.ZIP") + "\r\nBob: hi\r\n");
  EXPECT_EQ(state(), kDownloadBlockDue);
  EXPECT_NE(screen_text().find("Bob: hi"), std::string::npos);
  EXPECT_EQ(screen_row(25).substr(61, 16), "Total Blocks  40");

  for (int first : {1, 17, 33}) {
    service("Ann: talk goes on\r\n\x1a");
    EXPECT_EQ(sent(), block_request(int16_t(first), 16)) << first;
    EXPECT_EQ(state(), kDownloadBlockSent);
    service(data_frame(source, first, 16) + "Ann: more\r\n");
    EXPECT_EQ(state(), kDownloadBlockDue) << first;
    std::string field = " " + std::to_string(first);
    field.resize(8, ' ');
    EXPECT_EQ(resume_record().substr(48, 8), field);
  }
  EXPECT_EQ(tm->download.next_block, 49);
  service("\x1a");
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(state(), kDownloadDoneDue);
  service("\x1a");
  EXPECT_EQ(sent(), done_request());
  service("\x04*UDONE**");
  EXPECT_EQ(state(), kDownloadIdle);
  std::string got = file("OUT.BIN");
  ASSERT_EQ(got.size(), 40u * 128);
  EXPECT_EQ(got.substr(0, source.size()), source);
  EXPECT_FALSE(std::filesystem::exists(dir / "KORVEL.DL1"));
  EXPECT_EQ(resume_record(), std::string(64, ' '));
}

TEST_F(KorvelDownload, ATotalBelowOneIsNoFileAndTheUsersFileIsNeverTouched) {
  for (int total : {0, -1, -99999}) {
    put_file("OUT.BIN", "old contents");
    start("b\rOUT.BIN\ry\r");
    sent();
    service(start_reply_frame(total, 0, ""));
    EXPECT_EQ(state(), kDownloadIdle) << total;
    EXPECT_FALSE(tm->download.work_file.is_open());
    EXPECT_EQ(resume_record(), std::string(64, ' '));
    for (int i = 0; i < 3; ++i) service("\x1a");
    service("\x04*UDONE**");
    EXPECT_EQ(sent(), "") << total;
    EXPECT_EQ(file("OUT.BIN"), "old contents") << total;
  }
}

TEST_F(KorvelDownload, RejectedFramesWriteNothingAndTheRequestComesAgainAtTheSixthSignal) {
  std::string source = source_bytes(10 * 128);
  start("M\rOUT.BIN\r");
  service(start_reply_frame(10, 1280, "A.BIN"));
  sent();
  std::string wrong_block = data_frame(source, 5, 4);
  std::string bad_copy = data_frame(source, 1, 4);
  bad_copy[3 + 12 + 130 + 129] ^= 1;  // second packet's second sum
  std::string no_trailer = data_frame(source, 1, 4);
  no_trailer.replace(no_trailer.size() - 2, 2, "xx");
  const std::string* frames[] = {&bad_copy, &wrong_block, &no_trailer};
  for (const std::string* f : frames) {
    const std::string& frame = *f;
    service("\x1a");
    ASSERT_EQ(sent(), block_request(1, 4));
    std::string before = resume_record();
    service(frame);
    if (f == &bad_copy) {
      // The packet before the bad copy was written; the one with the bad copy and later not.
      std::vector<uint8_t> r1 = tm->download.work_file.read(1), r2 = tm->download.work_file.read(2);
      EXPECT_EQ(std::string(r1.begin(), r1.end()), source.substr(0, 128));
      EXPECT_EQ(std::string(r2.begin(), r2.end()), std::string(128, '\0'));
    }
    EXPECT_EQ(state(), kDownloadBlockSent);
    EXPECT_EQ(tm->download.next_block, 1);
    EXPECT_EQ(resume_record(), before);
    for (int i = 0; i < 5; ++i) service("\x1a");
    EXPECT_EQ(state(), kDownloadBlockDue);
    EXPECT_EQ(sent(), "");
  }
}

TEST_F(KorvelDownload, AltRCancelsAndTheNextFrameIsDrained) {
  std::string source = source_bytes(300);
  start("b\rOUT.BIN\r");
  service(start_reply_frame(3, 300, "A.BIN"));
  service("\x1a");
  ASSERT_EQ(state(), kDownloadBlockSent);
  run_key(scan::kAltR);
  EXPECT_EQ(state(), kDownloadCancelled);
  EXPECT_EQ(tm->download.frame_status, "G");
  service(data_frame(source, 1, 1) + "after");
  EXPECT_EQ(state(), kDownloadIdle);
  EXPECT_NE(screen_text().find("after"), std::string::npos);
  EXPECT_EQ(screen_text().find("*U01"), std::string::npos);
}

TEST_F(KorvelDownload, AFrameThatStopsArrivingIsGivenUpAndItsBytesDropped) {
  std::string source = source_bytes(256);
  start("b\rOUT.BIN\r");
  service(start_reply_frame(2, 256, "A.BIN"));
  service("\x1a");
  double before = m.clock().now();
  std::string frame = data_frame(source, 1, 1);
  service(frame.substr(0, 60));
  EXPECT_GE(m.clock().now() - before, kFrameByteSeconds);
  EXPECT_LT(m.clock().now() - before, kFrameByteSeconds + 2);
  EXPECT_EQ(state(), kDownloadBlockSent);
  EXPECT_EQ(tm->download.next_block, 1);
  service(frame.substr(60, 40) + "\r\nstill talking");
  EXPECT_NE(screen_text().find("still talking"), std::string::npos);
  // A lost carrier ends the wait at once.
  for (int i = 0; i < 5; ++i) service("\x1a");
  service("\x1a");
  ASSERT_EQ(state(), kDownloadBlockSent);
  com2.msr &= 0x7F;
  before = m.clock().now();
  service(frame.substr(0, 30));
  EXPECT_LT(m.clock().now() - before, 1);
  EXPECT_EQ(state(), kDownloadBlockSent);
}

TEST_F(KorvelDownload, ACutOffDownloadResumesAtTheLastFrameWrittenAndEndsWhole) {
  // 1157 bytes make ten blocks, the last with 5 bytes of data.
  std::string source = source_bytes(9 * 128 + 5);
  start("M\rOUT.BIN\r");
  service(start_reply_frame(10, int32_t(source.size()), "A.BIN"));
  service("\x1a");
  service(data_frame(source, 1, 4));
  service("\x1a");
  // sent() has not been called before, so the start request and both block requests are still in
  // the buffer.
  ASSERT_EQ(sent(), start_request() + block_request(1, 4) + block_request(5, 4));
  // 300 bytes hold the 15 in front, two whole packets and 25 bytes of a third. The frame is not
  // complete, so the record still names block 1.
  service(data_frame(source, 5, 4).substr(0, 300));  // the line drops mid-frame
  com2.msr &= 0x7F;
  service("");
  // The program ends; a new run starts with a fresh state and the same files.
  tm->download.work_file.close();
  t.state = TerminalState{};
  com2.msr |= 0x80;
  m.text().set_text_mode(25);
  // Only the speed is answered, because the name comes from the record. The new run asks for 16
  // packets where the first asked for 4; the resume point is a block number and does not depend on
  // that count.
  type("h\r");
  run_key(scan::kAltR);
  EXPECT_EQ(tm->download.next_block, 1);  // the first block of the last frame written
  EXPECT_EQ(tm->download.local_name, "OUT.BIN");
  EXPECT_EQ(tm->download.packets_per_request, 16);
  main_loop_turn(t);
  EXPECT_EQ(sent(), start_request());
  service(start_reply_frame(10, int32_t(source.size()), "A.BIN"));
  service("\x1a");
  EXPECT_EQ(sent(), block_request(1, 16));
  // One frame of 16 covers all ten blocks, so the next signal finds none left and the one after it
  // sends the done request.
  service(data_frame(source, 1, 16));
  service("\x1a");
  service("\x1a");
  EXPECT_EQ(sent(), done_request());
  service("\x04*UDONE**");
  std::string got = file("OUT.BIN");
  ASSERT_EQ(got.size(), 10u * 128);
  EXPECT_EQ(got.substr(0, source.size()), source);
}

TEST_F(KorvelDownload, ResumeShowsTheContinuationWithoutAskingForAName) {
  ResumeRecord r{"KEEP.BIN", "REMOTE.BIN", 1000, 3, 8};
  std::string text = format_resume_record(r);
  t.download_resume_file.write(1, std::vector<uint8_t>(text.begin(), text.end()));
  std::string shown;
  type("b\r");
  run_key(scan::kAltR);
  EXPECT_EQ(state(), kDownloadStartDue);
  EXPECT_EQ(tm->download.next_block, 3);
  EXPECT_EQ(tm->download.total_blocks, 8);
  EXPECT_EQ(screen_row(25).substr(0, 27), "Receiving file from Velmora");
  // A record whose last frame reached the total starts a new download instead.
  run_key(scan::kAltR);
  t.state.download_state = kDownloadIdle;
  r.first_block = 8;
  text = format_resume_record(r);
  t.download_resume_file.write(1, std::vector<uint8_t>(text.begin(), text.end()));
  type("b\r\r");
  run_key(scan::kAltR);
  EXPECT_EQ(state(), kDownloadIdle);
}

// The record of DEPTHS.DAT cut off after its third frame meets the start reply of another
// file, or of DEPTHS.DAT at another size: the download starts afresh at block 1 in an
// emptied work file and the saved file is the new one alone.
TEST_F(KorvelDownload, AResumeThatMeetsAnotherFileStartsAfresh) {
  const std::string depths = source_bytes(34 * 128), tides = std::string(3693, 't');
  struct Offer {
    std::string name;
    std::string bytes;
  };
  for (const Offer& offer : {Offer{"TIDES.TXT", tides}, Offer{"DEPTHS.DAT", tides}}) {
    std::string old_blocks = depths.substr(0, 12 * 128);
    put_file("KORVEL.DL1", old_blocks);
    put_resume_record({"DEPTHS.DAT", "DEPTHS.DAT", int32_t(depths.size()), 9, 34});
    start("m\r");
    ASSERT_EQ(tm->download.next_block, 9);  // continuing
    EXPECT_EQ(sent(), start_request());
    const int32_t total = int32_t((offer.bytes.size() + 127) / 128);
    service(start_reply_frame(total, int32_t(offer.bytes.size()), offer.name));
    EXPECT_EQ(state(), kDownloadBlockDue) << offer.name;
    EXPECT_EQ(resume_record(), std::string(64, ' '));
    service("\x1a");
    EXPECT_EQ(sent(), block_request(1, 4)) << offer.name;
    EXPECT_EQ(tm->download.work_file.count(), 0);
    service(data_frame(offer.bytes, 1, 4));
    serve_to_the_end(offer.bytes, 4);
    std::string got = file("DEPTHS.DAT");
    ASSERT_EQ(got.size(), size_t(total) * 128) << offer.name;
    EXPECT_EQ(got.substr(0, offer.bytes.size()), offer.bytes);
  }
}

// Block numbers past 32767: a resume near the end of a file of 32760 blocks and one of a
// file of 40000 blocks both end with the done request once the total is passed.
TEST_F(KorvelDownload, FilesOfMoreBlocksThanSixteenBitsHoldEndWithTheDoneRequest) {
  for (int32_t total : {32760, 40000}) {
    int32_t first = total - 7;
    put_resume_record({"BIG.BIN", "BIG.BIN", total * 128, first, total});
    start("h\r");
    EXPECT_EQ(sent(), start_request());
    service(start_reply_frame(total, total * 128, "BIG.BIN"));
    service("\x1a");
    EXPECT_EQ(sent(), block_request(first, 16)) << total;
    service(data_frame("", first, 16));
    EXPECT_EQ(state(), kDownloadBlockDue) << total;
    EXPECT_EQ(tm->download.next_block, first + 16);
    service("\x1a");
    EXPECT_EQ(state(), kDownloadDoneDue) << total;
    service("\x1a");
    EXPECT_EQ(sent(), done_request()) << total;
    service("\x04*UDONE**");
    EXPECT_EQ(state(), kDownloadIdle);
    EXPECT_EQ(std::filesystem::file_size(dir / "BIG.BIN"), uintmax_t(total) * 128);
    std::filesystem::remove(dir / "BIG.BIN");
  }
}

// A record whose first block is 0, negative or past its total is no download to continue:
// ALT-R asks for a name and the new download starts at block 1.
TEST_F(KorvelDownload, ANonsenseResumeRecordIsTakenAsBlank) {
  for (int32_t first : {0, -5, 9}) {
    put_resume_record({"KEEP.BIN", "REMOTE.BIN", 1000, first, 8});
    start("b\rNEW.BIN\r");
    EXPECT_EQ(tm->download.local_name, "NEW.BIN") << first;
    EXPECT_EQ(sent(), start_request());
    service(start_reply_frame(8, 1000, "REMOTE.BIN"));
    service("\x1a");
    EXPECT_EQ(sent(), block_request(1, 1)) << first;
    run_key(scan::kAltR);  // cancel
    service("\x1a");
    ASSERT_EQ(state(), kDownloadIdle);
  }
}

// A folder named KORVEL.DL1 makes every download impossible: the dialogue ends at once
// (the message is checked end to end), and a resume record stays for later.
TEST_F(KorvelDownload, AWorkFileThatCannotBeOpenedEndsTheDialogue) {
  std::filesystem::create_directory(dir / "KORVEL.DL1");
  type("b\rOUT.BIN\r\r");
  run_key(scan::kAltR);
  EXPECT_EQ(state(), kDownloadIdle);
  EXPECT_TRUE(m.keyboard().has_buffered());  // no name asked for again
  m.keyboard().flush();
  ResumeRecord r{"KEEP.BIN", "REMOTE.BIN", 1000, 3, 8};
  put_resume_record(r);
  type("b\r");
  EXPECT_NO_THROW(run_key(scan::kAltR));
  EXPECT_EQ(state(), kDownloadIdle);
  EXPECT_EQ(resume_record(), format_resume_record(r));
}

TEST_F(KorvelDownload, UnusableNamesAreRefused) {
  for (const char* name : {"a/b", "KORVEL.DL1", "korvel.dls", "bad*name"}) {
    type(std::string("b\r") + name + "\r\r");
    run_key(scan::kAltR);
    EXPECT_EQ(state(), kDownloadIdle) << name;
  }
}

TEST_F(KorvelDownload, ADiskWriteErrorStopsTheDownloadAndKeepsTheLastGoodResumePoint) {
  std::string source = source_bytes(4 * 128);
  start("b\rOUT.BIN\r");
  service(start_reply_frame(4, 512, "A.BIN"));
  service("\x1a");
  service(data_frame(source, 1, 1));
  std::string good = resume_record();
  ASSERT_EQ(good.substr(48, 8), " 1      ");
  std::filesystem::create_symlink("/dev/full", dir / "FULL.DL");
  tm->download.work_file = m.files().open_random("FULL.DL", 128);
  service("\x1a");
  service(data_frame(source, 2, 1) + "after");
  EXPECT_EQ(state(), kDownloadCancelled);
  EXPECT_EQ(resume_record(), good);
  EXPECT_NE(screen_text().find("after"), std::string::npos);
}

TEST_F(KorvelDownload, BixHasNoBackgroundDownload) {
  t.state.system_type = 1;
  run_key(scan::kAltR);
  EXPECT_EQ(state(), kDownloadIdle);
}

}  // namespace
}  // namespace korvel
