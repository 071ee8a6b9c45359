/*
 * Pins down the byte layout of tour records, the checks a tour must pass, the names taken from the
 * file field, and the whole trip from recording to replay. The first tests stay in memory, running
 * records through the encoders and decoders or wrapping them in a TourBytes. The disk tests share
 * a fixture that gives them a directory of their own and a quiet machine. There a sink from
 * create_tour is filled by a TourRecorder, released, and the file is then opened again with
 * open_tour.
 */
#include "skyrun/flight/tour_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/machine.h"
#include "skyrun/flight/tour_replay.h"

namespace skyrun {
namespace {

std::vector<uint8_t> bytes_of(std::initializer_list<TourRecord> records) {
  std::vector<uint8_t> out;
  for (const TourRecord& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

TEST(TourFile, StateRecordLayoutIsByteExact) {
  TourState s{0x01020304, -2, 0x7FFF0001, 1439, 1320, 180, 201, 200, -16, 16};
  TourRecord r = encode_state(s);
  const TourRecord expected = {
      0x01, 0x00,                                      // type 1
      0x04, 0x03, 0x02, 0x01,                          // pos_x
      0xFE, 0xFF, 0xFF, 0xFF,                          // pos_y
      0x01, 0x00, 0xFF, 0x7F,                          // alt
      0x9F, 0x05, 0x28, 0x05, 0xB4, 0x00,              // heading, pitch, bank
      0xC9, 0x00, 0xC8, 0x00, 0xF0, 0xFF, 0x10, 0x00,  // speeds, bank and pitch inputs
  };
  // Encoding and decoding are each held to the fixed bytes, so the same mistake made in both
  // directions cannot cancel out.
  EXPECT_EQ(r, expected);
  EXPECT_EQ(decode_state(r), s);

  // An end record carries a full state as well; only its type word differs, hence the comparison
  // from byte 2 on.
  TourRecord end = encode_state(s, kEndRecordType);
  EXPECT_EQ(end[0], 3);
  EXPECT_EQ(end[1], 0);
  EXPECT_TRUE(std::equal(end.begin() + 2, end.end(), expected.begin() + 2));
}

TEST(TourFile, ParameterRecordLayoutIsByteExact) {
  TourParameters p{0.75f, 400, true, false, true, 9, true};
  TourRecord r = encode_parameters(p);
  const TourRecord expected = {
      0x02, 0x00,              // type 2
      0x00, 0x00, 0x40, 0x3F,  // 0.75 as IEEE single
      0x90, 0x01,              // far_diag 400
      0xFF, 0xFF, 0x00, 0x00,  // shadows on, fill off
      0xFF, 0xFF,              // stereo on
      0x00, 0x00, 0x00, 0x00,  // not used
      0x09, 0x00,              // panel state 9
      0xFF, 0xFF,              // end
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  };
  EXPECT_EQ(r, expected);
  EXPECT_EQ(decode_parameters(r), p);
  // Any non-zero flag word reads as true.
  r[10] = 1;
  // Byte 10 is the low half of the fill word, so the word now reads 1 instead of the stored -1.
  EXPECT_TRUE(decode_parameters(r).fill);
}

TEST(TourFile, DamagedFilesAreRefused) {
  TourRecord state = encode_state({});
  // The length stays right and only the type is wrong, so nothing but the type check can refuse
  // this record.
  TourRecord strange = state;
  strange[0] = 4;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  } cases[] = {
      {"empty", {}, true},
      {"state and end", bytes_of({state, encode_state({}, kEndRecordType)}), true},
      {"no end record", bytes_of({state, state}), true},
      {"a byte short", bytes_of({state, state}), false},
      {"a byte over", bytes_of({state}), false},
      {"unknown type", bytes_of({state, strange, state}), false},
      {"type zero", bytes_of({state, TourRecord{}}), false},
  };
  // The two damaged lengths are made here by table index, so the order of the cases matters: 56 -
  // 1 = 55 and 28 + 1 = 29 bytes, neither a multiple of 28.
  cases[3].bytes.pop_back();
  cases[4].bytes.push_back(1);
  for (const Case& c : cases) {
    TourBytes tour(c.bytes);
    EXPECT_EQ(check_tour(c.bytes.size(), tour).empty(), c.ok) << c.what;
  }
}

TEST(TourFile, NamesTypedAtTheFileField) {
  struct Case {
    const char* typed;
    std::optional<std::string> name;
  } cases[] = {
      {"myflight", "MYFLIGHT.TUR"}, {"  hill.tur ", "HILL.TUR"}, {"A.B", "A.B"},
      {"", std::nullopt},           {"   ", std::nullopt},       {"TOOLONGNAME", std::nullopt},
      {"a/b", std::nullopt},        {"a b", std::nullopt},       {"x.toolong", std::nullopt},
      {"..", std::nullopt},
  };
  // Blanks around the name go, letters become capitals, and .TUR is added only where there is no
  // dot, so A.B keeps its own ending.
  for (const Case& c : cases) EXPECT_EQ(tour_file_name(c.typed), c.name) << c.typed;
}

class TourFilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tour_file_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The directory name can come up again in a later run, so anything left under it is removed
    // first; a path that does not exist is no error here.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    files_.set_directory(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const char* name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a test opens it.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  pc::Machine machine_{pc::Config::quiet()};
  // A reference into machine_, which therefore has to be declared first.
  pc::Files& files_ = machine_.files();
  std::filesystem::path dir_;
};

TEST_F(TourFilesOnDisk, RecordThenReplayGivesTheSameFlight) {
  std::string message;
  auto sink = create_tour(files_, "FLIGHT.TUR", &message);
  ASSERT_TRUE(sink) << message;
  std::vector<TourState> flown;
  {
    TourRecorder rec(*sink);
    for (int i = 0; i < 50; ++i) {
      // The position changes with each step, so a lost, repeated or misplaced record would show in
      // the comparison.
      TourState s{23000 + 3 * i,
                  2000 + i,
                  300 - i,
                  static_cast<int16_t>(360 + 2 * i),
                  1320,
                  0,
                  static_cast<int16_t>(i),
                  200,
                  static_cast<int16_t>(i % 17),
                  -4};
      flown.push_back(s);
      rec.record_step(s);
    }
    rec.stop();
    // The states fill records 1 to 50 and the end record takes 51, which leaves 52 as the next
    // number.
    EXPECT_EQ(rec.record_next(), 52);
  }
  // The file is let go before it is opened for reading; the recorder working on the sink is
  // already gone with its block.
  sink.reset();

  auto tour = open_tour(files_, "flight.tur", &message);
  ASSERT_TRUE(tour) << message;
  ASSERT_EQ(tour->count(), 51);
  int64_t next = 1;
  for (const TourState& s : flown) {
    ReplayFrame f = next_replay_frame(*tour, next);
    ASSERT_TRUE(f.state);
    EXPECT_EQ(*f.state, s);
  }
  ReplayFrame last = next_replay_frame(*tour, next);
  EXPECT_TRUE(last.end);
  EXPECT_FALSE(last.state);
}

TEST_F(TourFilesOnDisk, ARecordingReplacesALongerFile) {
  // 285 bytes with a type word of 0x0101: if any of this were left behind, open_tour would refuse
  // the file.
  write("OLD.TUR", std::vector<uint8_t>(28 * 10 + 5, 1));
  std::string message;
  auto sink = create_tour(files_, "OLD.TUR", &message);
  ASSERT_TRUE(sink) << message;
  TourRecorder rec(*sink);
  rec.record_step({});
  rec.stop();
  sink.reset();
  // One state and one end record of 28 bytes each.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "OLD.TUR"), 56u);
  EXPECT_TRUE(open_tour(files_, "OLD.TUR", &message)) << message;
}

TEST_F(TourFilesOnDisk, OpenRefusesWithAMessage) {
  write("SHORT.TUR", std::vector<uint8_t>(30, 0));
  std::vector<uint8_t> odd = bytes_of({encode_state({})});
  odd[0] = 9;
  write("ODD.TUR", odd);
  // Each name meets a different refusal: a length of 30, a type of 9, a missing file, and a blank
  // inside the name.
  for (const char* name : {"SHORT.TUR", "ODD.TUR", "NONE.TUR", "BAD NAME.TUR"}) {
    std::string message;
    EXPECT_FALSE(open_tour(files_, name, &message)) << name;
    EXPECT_FALSE(message.empty()) << name;
    // 19 characters is the width of a text line on the panel.
    EXPECT_LE(message.size(), 19u) << name;
  }
  std::string message;
  EXPECT_FALSE(create_tour(files_, "A*B.TUR", &message));
  EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace skyrun
