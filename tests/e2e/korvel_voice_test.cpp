// Two members in one talk line of the demo service: Ann sends the clip our VREC recorded
// (ALT-2), Bob's terminal receives it as TALKIN.VOC, byte for byte, and plays it with VPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

void write_settings(const std::string& dir) {
  std::ofstream f(dir + "/KORVEL.SET", std::ios::binary);
  // The number on the second line must be the one in the tests' phonebooks, or Shift-F1 has
  // nowhere to connect.
  f << "COM2:9600,N,8,1,RB16384\r\n555-0196\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n";
  // The file has no keys, so a value is known by its line alone; the empty lines keep the later
  // values in their places.
  for (int i = 0; i < 12; ++i) f << "\r\n";
  f << "\r\n\r\n\r\n555-0124\r\nATV1E1Q0&C1&D2\r\nREG\r\n";
}

std::string into_talk_line(const std::string& name) {
  return "until \"OK\"\n"
         "key Shift-F1\n"
         "until \"Member name (or NEW)\" 30\n"
         "type \"NEW\\r\"\n"
         "until \"New member name\"\n"
         "type \"" +
         name +
         "\\r\"\n"
         "until \"New password\"\n"
         "type \"lantern-77\\r\"\n"
         "until \"same password again\"\n"
         "type \"lantern-77\\r\"\n"
         "until \"Choose a letter\" 20\n"
         "key Shift-F8\n"
         "until \"Choose a talk line\" 20\n"
         "type \"1\"\n"
         "until \"You are in the\" 20\n";
}

TEST(KorvelVoice, ClipSentInATalkLineIsReceivedAndPlayed) {
  e2e::Velmora service;
  ASSERT_TRUE(service.running()) << service.error;
  std::string ann = e2e::fresh_dir("korvel-voice-ann");
  std::string bob = e2e::fresh_dir("korvel-voice-bob");
  for (const std::string& d : {ann, bob}) write_settings(d);
  const std::string phonebook = "555-0196 " + service.address() + " 9600\n";
  // Ann's clip, recorded by our VREC (two seconds of silence: no capture device here).
  std::string vrec =
      "cd '" + ann + "' && PC_SOUND=off '" + e2e::bin("VREC") + "' TALKOUT.VOC /F4000 /Q /T2";
  ASSERT_EQ(std::system(vrec.c_str()), 0);
  const std::string clip = e2e::read_file(ann + "/TALKOUT.VOC");
  // Two seconds at 4000 one-byte samples are 8000 bytes; the VOC file header (26), the sound
  // block's header (6) and the end mark (1) add 33.
  ASSERT_EQ(clip.size(), 8033u);

  // Ann waits for Bob's name before sending, since a clip sent earlier would have nobody to
  // receive it.
  std::string ann_script = into_talk_line("Ann") +
                           "until \"Bob\" 60\n"
                           "key Alt-2\n"
                           "until \"Sending Digitized Sound Information\" 10\n"
                           "until \"went to 1 member\" 60\n";
  std::string bob_script = into_talk_line("Bob") +
                           "until \"Receiving Digitized Sound Information from Velmora\" 90\n"
                           "until \">>> Playback <<<\" 30\n"
                           "wait 2\n";
  const std::map<std::string, std::string> env = {{"SOUND", "A220 I5 D1"}};
  e2e::Run ann_run, bob_run;
  // The runs must overlap, as each script waits for the other member. Each thread writes only its
  // own result, read after the joins.
  std::thread a([&] { ann_run = e2e::run_dialling(ann, phonebook, ann_script, env, 180); });
  std::thread b([&] { bob_run = e2e::run_dialling(bob, phonebook, bob_script, env, 180); });
  a.join();
  b.join();
  ASSERT_EQ(ann_run.status, 0) << ann_run.read("timeout.txt");
  ASSERT_EQ(bob_run.status, 0) << bob_run.read("timeout.txt");
  EXPECT_EQ(e2e::read_file(bob + "/TALKIN.VOC"), clip);
  EXPECT_NE(bob_run.read("spawn.log").find("VPLAY TALKIN.VOC /Q"), std::string::npos);
}

// ALT-T with option "+": the file goes unchanged behind its marker and the service keeps
// it in its data folder.
TEST(KorvelVoice, HighSpeedUploadIsStoredByTheService) {
  e2e::Velmora service;
  ASSERT_TRUE(service.running()) << service.error;
  std::string dir = e2e::fresh_dir("korvel-upload");
  write_settings(dir);
  std::string bytes;
  // The low byte of i * 11 + 1 takes all 256 values, so a changed control code would show.
  for (int i = 0; i < 3000; ++i) bytes += char(i * 11 + 1);
  std::ofstream(dir + "/SMALL.DAT", std::ios::binary) << bytes;
  std::string script = into_talk_line("Cai") +
                       "key Alt-T\n"
                       "until \"Name of file to transfer/send?\"\n"
                       "type \"SMALL.DAT\\r\"\n"
                       "until \"Transfer option desired\"\n"
                       "type \"+\\r\"\n"
                       "until \"Sending Digitized Information to Velmora\" 10\n"
                       "until \"stored as UP000001.DAT\" 60\n";
  e2e::Run r = e2e::run_dialling(dir, "555-0196 " + service.address() + " 9600\n", script, {}, 120);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  // Compared without padding: 3000 is no multiple of 128, so filled blocks would fail here.
  EXPECT_EQ(e2e::read_file(service.data_dir + "/uploads/UP000001.DAT"), bytes);
}

}  // namespace
