// Uploads behind the markers: a voice clip relayed to the other members of the talk line,
// the lengths that are not relayed, a clip that stops short, and high-speed uploads stored
// in the data folder up to 10000 bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/velmora/src/session.h"
#include "tools/velmora/src/upload_receiver.h"

namespace velmora {
namespace {

const std::string kMenu(10, '\x1b');
// The two markers differ in one digit, which decides whether the session takes the bytes that
// follow as a voice clip or as a file.
const std::string kClipMarker = "\x04*UKORVELUP0100U*";
const std::string kFileMarker = "\x04*UKORVELUP0101U*";

// Since 13 is odd, any 256 bytes in a row hold each byte value once, so control codes inside an
// upload are put to the test. A shorter clip is the beginning of a longer one, which lets a
// cut-off clip be compared with clip(8500).
std::string clip(std::size_t n) {
  std::string c(n, '\0');
  for (std::size_t i = 0; i < n; ++i) c[i] = char(i * 13 + 4);  // ESC, ASCII 4 and 31 too
  return c;
}

TEST(UploadReceiver, ClipHeaderAndLength) {
  // taken counts header and data: 9 + 9000 = 9009, and "typed" is left over. A refused clip is
  // still taken whole, so its bytes do not turn into talk. The number with no star in reach is
  // given up after 13 bytes. 0x1f has a literal of its own because the B after it would be read as
  // a further hex digit.
  struct Case {
    std::string bytes;
    UploadReceiver::Outcome outcome;
    std::size_t taken;
  } cases[] = {
      {"\x1f"
       "BR 9000*" +
           clip(9000) + "typed",
       UploadReceiver::Outcome::clip, 9009},
      {"\x1f"
       "BR8000*" +
           clip(8000),
       UploadReceiver::Outcome::clip, 8008},
      {"\x1f"
       "BR 7000*" +
           clip(7000) + "x",
       UploadReceiver::Outcome::refused_clip, 7009},
      {"\x1f"
       "BR 10001*" +
           clip(10001),
       UploadReceiver::Outcome::refused_clip, 10011},
      {"hello", UploadReceiver::Outcome::abandoned, 0},
      {"\x1f"
       "BRX*rest",
       UploadReceiver::Outcome::abandoned, 5},
      {"\x1f"
       "BR 99999999999999999*",
       UploadReceiver::Outcome::abandoned, 13},
  };
  for (const Case& c : cases) {
    UploadReceiver r(UploadReceiver::Kind::voice_clip, 0);
    // The loop may step by 1000 even when feed takes less, because the receiver is then finished
    // and the loop ends.
    std::size_t taken = 0;
    // In pieces, as the line delivers them.
    for (std::size_t at = 0; at < c.bytes.size() && r.active(); at += 1000)
      taken += r.feed(std::string_view(c.bytes).substr(at, 1000), 1);
    EXPECT_EQ(r.outcome(), c.outcome) << c.bytes.substr(0, 12);
    EXPECT_EQ(taken, c.taken) << c.bytes.substr(0, 12);
  }
}

TEST(UploadReceiver, QuietLineEndsTheUpload) {
  UploadReceiver short_clip(UploadReceiver::Kind::voice_clip, 0);
  // The header promises 9500 bytes but 8500 come. The quiet time runs from the last bytes at 4000:
  // at 6000 the clip is still open, at 7000 it ends.
  short_clip.feed(
      "\x1f"
      "BR 9500*" +
          clip(8500),
      4000);
  short_clip.tick(6000);
  EXPECT_TRUE(short_clip.active());
  short_clip.tick(7000);
  EXPECT_EQ(short_clip.outcome(), UploadReceiver::Outcome::clip);  // as far as it came
  EXPECT_EQ(short_clip.data(), clip(8500));

  UploadReceiver nothing(UploadReceiver::Kind::file, 0);
  nothing.tick(UploadReceiver::kStartMs);
  EXPECT_EQ(nothing.outcome(), UploadReceiver::Outcome::abandoned);

  // A file has no header and no length, so only 3000 ms of quiet ends it. Byte 10001 is still
  // taken, and the outcome then tells that it was too much.
  for (std::size_t n : {1, 10000, 10001}) {
    UploadReceiver f(UploadReceiver::Kind::file, 0);
    EXPECT_EQ(f.feed(clip(n), 4000), n);
    f.tick(6999);
    EXPECT_TRUE(f.active());
    f.tick(7000);
    EXPECT_EQ(f.outcome(),
              n <= 10000 ? UploadReceiver::Outcome::file : UploadReceiver::Outcome::too_long);
  }
}

// The folder has a fixed name, so it is cleared before and after each test. The sessions are
// locals of the test body and are gone before TearDown removes the folder. log_ must stay declared
// before members_, which is built with it.
class Uploads : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / "velmora-uploads-test";
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::unique_ptr<Session> in_talk_line(const std::string& name) {
    auto s = std::make_unique<Session>(SessionEnv{world_, gallery_, log_, members_, nullptr, dir_},
                                       ++ids_);
    s->start();
    s->receive("NEW\r" + name + "\rtide-42x\rtide-42x\r");
    s->receive(kMenu + "T");
    s->receive("1");
    s->take_output();
    EXPECT_EQ(s->state(), Session::State::talk_line);
    return s;
  }
  World world_{3, false};
  Gallery gallery_;
  Logger log_{nullptr};
  MemberStore members_{"", HashCost::test, log_};
  std::uint64_t ids_ = 0;
  std::filesystem::path dir_;
};

TEST_F(Uploads, ClipGoesToTheOthersInTheTalkLine) {
  auto ann = in_talk_line("Ann");
  auto bob = in_talk_line("Bob");
  auto cy = in_talk_line("Cy");
  world_.advance(world_.now());  // the joins are announced at the next step of time
  ann->take_output();
  bob->take_output();
  cy->take_output();
  const std::string c = clip(9000);
  ann->receive(kClipMarker);
  ann->receive(
      "\x1f"
      "BR 9000*" +
      c.substr(0, 4000));
  // Nothing is passed on until the clip is complete.
  EXPECT_EQ(bob->take_output(), "");
  ann->receive(c.substr(4000) + "hello\r");
  std::string heard = bob->take_output();
  // The header's 9 bytes and the 9000 of the clip arrive unchanged and ahead of the talk.
  EXPECT_EQ(heard.substr(0, 9009),
            "\x1f"
            "BR 9000*" +
                c);
  EXPECT_EQ(cy->take_output().substr(0, 9009),
            "\x1f"
            "BR 9000*" +
                c);
  std::string own = ann->take_output();
  EXPECT_NE(own.find("went to 2 members"), std::string::npos);
  EXPECT_EQ(own.find(c.substr(0, 100)), std::string::npos);  // no echo of the clip
  // Typing after the clip is talk again.
  EXPECT_NE(heard.find("hello", 9009), std::string::npos);
}

TEST_F(Uploads, ClipOfAnotherLengthIsNotRelayed) {
  auto ann = in_talk_line("Ann");
  auto bob = in_talk_line("Bob");
  bob->take_output();
  ann->receive(kClipMarker +
               "\x1f"
               "BR 7000*" +
               clip(7000));
  EXPECT_EQ(bob->take_output().find("BR"), std::string::npos);
  EXPECT_NE(ann->take_output().find("not passed on"), std::string::npos);
}

TEST_F(Uploads, HighSpeedUploadsAreStoredUpToTenThousandBytes) {
  auto ann = in_talk_line("Ann");
  ann->receive(kFileMarker);
  world_.advance(4000);
  ann->receive(clip(10000));
  // Only quiet ends a file, so the clock given here must be kQuietMs past the time the bytes came.
  ann->tick(world_.now() + UploadReceiver::kQuietMs);
  EXPECT_NE(ann->take_output().find("stored as UP000001.DAT"), std::string::npos);
  std::ifstream in(dir_ / "UP000001.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), clip(10000));

  // The same session takes a second upload, with marker and data in one piece. One byte too many,
  // and no file is written.
  ann->receive(kFileMarker + clip(10001));
  ann->tick(world_.now() + UploadReceiver::kQuietMs);
  EXPECT_NE(ann->take_output().find("more than 10000 bytes"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "UP000002.DAT"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

}  // namespace
}  // namespace velmora
