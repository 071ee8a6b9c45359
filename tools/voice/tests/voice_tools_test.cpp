// The voice companions: VOC files as written and read, the command lines they take, and a
// clip recorded by VREC (silence, without a capture device) played by VPLAY and VOICE.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/voice/src/voc_file.h"
#include "tools/voice/src/voice_args.h"

namespace voice {
namespace {

// Reads a little-endian number of n bytes without using the code under test, so an error in the
// reader cannot hide one in the writer.
std::uint32_t le(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}

TEST(Voc, WrittenFileHasTheHeaderAndOneSoundBlock) {
  Clip c;
  c.rate = 4000;
  // The values wrap at 256, so every byte value occurs among the samples, zero included.
  for (int i = 0; i < 8000; ++i) c.samples.push_back(std::uint8_t(i));
  std::string f = write_voc(c);
  // Header, block type and length, time constant and pack, samples, terminator: 8033 bytes.
  ASSERT_EQ(f.size(), 26u + 4 + 2 + 8000 + 1);
  EXPECT_EQ(f.substr(0, 20), std::string("Creative Voice File\x1a", 20));
  EXPECT_EQ(le(f, 20, 2), 26u);       // where the first block starts
  EXPECT_EQ(le(f, 22, 2), 0x010Au);   // version 1.10
  EXPECT_EQ(le(f, 24, 2), 0x1129u);   // its check word, ~version + 0x1234
  EXPECT_EQ(std::uint8_t(f[26]), 1);  // sound data
  EXPECT_EQ(le(f, 27, 3), 8002u);     // time constant, pack and samples
  EXPECT_EQ(std::uint8_t(f[30]), 256 - 1000000 / 4000);
  EXPECT_EQ(std::uint8_t(f[31]), 0);     // 8-bit unsigned
  EXPECT_EQ(std::uint8_t(f.back()), 0);  // terminator
  auto back = read_voc(f);
  ASSERT_TRUE(back);
  // 4000 Hz survives exactly: 1000000 / 4000 = 250 is stored as 6, and 1000000 / 250 gives 4000
  // again.
  EXPECT_EQ(back->rate, 4000u);
  EXPECT_EQ(back->samples, c.samples);
}

TEST(Voc, OtherBlocksAndDamagedFiles) {
  // The explicit lengths matter: the header holds zero bytes, at which a plain C string would end.
  std::string head =
      std::string("Creative Voice File\x1a", 20) + std::string("\x1a\x00\x0a\x01\x29\x11", 6);
  // Silence of 100 samples at 8000 Hz (tc 131), then an extended 8-bit mono block.
  std::string f = head + std::string("\x03\x03\x00\x00\x63\x00\x83", 7) +
                  std::string(
                      "\x09\x0e\x00\x00\x40\x1f\x00\x00\x08\x01\x00\x00\x00\x00\x00\x00"
                      "\x10\x20",
                      18) +
                  std::string(1, '\0');
  auto c = read_voc(f);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rate, 8000u);
  // 0x63 + 1 = 100 samples of silence, then the extended block: its length 14 is 12 bytes of
  // format and 2 samples.
  ASSERT_EQ(c->samples.size(), 102u);
  EXPECT_EQ(c->samples[0], kSilence);
  EXPECT_EQ(c->samples[101], 0x20);
  EXPECT_FALSE(read_voc("RIFF....WAVEfmt "));
  // One byte short of the 26-byte header.
  EXPECT_FALSE(read_voc(head.substr(0, 25)));
  // A block that claims more than the file holds gives what is there.
  auto cut = read_voc(head + std::string("\x01\xff\xff\xff\x06\x00\x01\x02", 8));
  // The length claims 0xFFFFFF bytes but four follow: time constant, pack and two samples.
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->samples.size(), 2u);
  // Every prefix of a good file reads without harm.
  Clip g;
  g.rate = 4000;
  g.samples.assign(50, 7);
  std::string good = write_voc(g);
  // Prefixes shorter than the header give nullopt; longer ones end inside the block or before the
  // terminator. The results are ignored, as the loop only needs each call to return.
  for (std::size_t n = 0; n <= good.size(); ++n) (void)read_voc(good.substr(0, n));
}

TEST(VoiceArgs, TheTerminalsCommandLines) {
  std::string e;
  auto r = parse_vrec({"TALKOUT.VOC", "/F4000", "/Q", "/T2"}, e);
  ASSERT_TRUE(r) << e;
  EXPECT_EQ(r->file, "TALKOUT.VOC");
  EXPECT_EQ(r->rate, 4000u);
  EXPECT_EQ(r->seconds, 2u);
  EXPECT_TRUE(r->quiet);
  // The same request in the colon spelling.
  r = parse_vrec({"TALKOUT.VOC", "/S:4000", "/Q", "/T:2"}, e);
  ASSERT_TRUE(r) << e;
  EXPECT_EQ(r->rate, 4000u);
  // In order: nothing at all, no file, no time, a rate below 4000, zero seconds, mixed spellings,
  // two files, an unknown option. A failure prints the number of arguments to help find the case.
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{},
                                             {"/F4000", "/T2"},
                                             {"A.VOC", "/F4000"},
                                             {"A.VOC", "/F100", "/T2"},
                                             {"A.VOC", "/F4000", "/T0"},
                                             {"A.VOC", "/S:4000", "/T2"},
                                             {"A.VOC", "B.VOC", "/F4000", "/T2"},
                                             {"A.VOC", "/F4000", "/T2", "/X"}})
    EXPECT_FALSE(parse_vrec(bad, e)) << bad.size();
  auto p = parse_vplay({"TALKIN.VOC", "/Q"}, e);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->file, "TALKIN.VOC");
  EXPECT_FALSE(parse_vplay({"/Q"}, e));
  EXPECT_FALSE(parse_vplay({"A.VOC", "B.VOC"}, e));
  p = parse_voice({"/OUT:HELLO.VOC", "/Q"}, e);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->file, "HELLO.VOC");
  // VOICE takes no bare file name, and an empty one after /OUT: is refused too.
  EXPECT_FALSE(parse_voice({"HELLO.VOC"}, e));
  EXPECT_FALSE(parse_voice({"/OUT:"}, e));
}

// Runs one companion inside `dir`; `line` starts with the program's name and goes to the shell as
// it stands. Sound is off, so the result does not depend on the machine's devices. Each run
// overwrites out.txt and err.txt. Returns the exit status, or -1 when the shell did not exit
// normally.
int run(const std::string& dir, const std::string& line) {
  std::string cmd =
      "cd '" + dir + "' && PC_SOUND=off " + VOICE_BIN_DIR + "/" + line + " >out.txt 2>err.txt";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VoiceCompanions, RecordedClipPlaysBack) {
  auto dir = std::filesystem::temp_directory_path() / "voice-companions";
  // Clears what an interrupted earlier run may have left, so the files found later come from this
  // one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(run(dir, "VREC TALKOUT.VOC /F4000 /Q /T2"), 0);
  std::ifstream in(dir / "TALKOUT.VOC", std::ios::binary);
  std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = read_voc(f);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->rate, 4000u);
  // With sound off record_audio returns nullopt and VREC fills in 4000 * 2 samples of silence.
  EXPECT_EQ(clip->samples, std::vector<std::uint8_t>(8000, kSilence));  // no capture device
  // 8000 samples plus 33 bytes of header, block fields and terminator.
  EXPECT_EQ(f.size(), 8033u);
  ASSERT_EQ(run(dir, "VREC TALKOUT.VOC /S:4000 /Q /T:2"), 0);
  EXPECT_EQ(run(dir, "VPLAY TALKOUT.VOC /Q"), 0);
  // Must come before the next run, which replaces out.txt.
  EXPECT_EQ(std::filesystem::file_size(dir / "out.txt"), 0u);  // quiet
  EXPECT_EQ(run(dir, "VOICE /OUT:TALKOUT.VOC /Q"), 0);
  EXPECT_EQ(run(dir, "VPLAY TALKOUT.VOC"), 0);
  // Without /Q the summary line is printed even though nothing was heard.
  EXPECT_GT(std::filesystem::file_size(dir / "out.txt"), 0u);
  EXPECT_EQ(run(dir, "VPLAY MISSING.VOC /Q"), 1);
  // The temporary stream closes at the end of this statement, so the text is on disk before VPLAY
  // opens it.
  std::ofstream(dir / "TEXT.VOC") << "not a voice file";
  EXPECT_EQ(run(dir, "VPLAY TEXT.VOC /Q"), 1);
  // A missing rate and time is a usage error, 2, unlike the 1 for the unusable files above.
  EXPECT_EQ(run(dir, "VREC TALKOUT.VOC"), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace voice
