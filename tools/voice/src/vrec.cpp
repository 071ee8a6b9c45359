// VREC: records a voice clip into a VOC file from the default capture device, or writes a
// clip of silence of the same length when there is no capture device.
#include <fstream>
#include <iostream>

#include "tools/voice/src/audio.h"
#include "tools/voice/src/companion_info.h"
#include "tools/voice/src/voc_file.h"
#include "tools/voice/src/voice_args.h"

// Parses the arguments, records, encodes the clip in memory and only then opens the output file,
// so a bad command line leaves an existing file untouched. Exit status is 2 for bad arguments and
// 1 when the file cannot be written.
int main(int argc, char** argv) {
  if (auto answered = pc::answer_help_or_version(
          argc, argv,
          voice::companion_info("vrec", "VREC FILE /Fn /Q /Tn  or  VREC FILE /S:n /Q /T:n",
                                "Records n seconds from the default capture device at n Hz into "
                                "FILE (a short silent clip\nwhen there is no capture device).\n")))
    return *answered;
  std::string error;
  auto args = voice::parse_vrec(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!args) {
    std::cerr << "VREC: " << error << "\n";
    return 2;
  }
  voice::Clip clip;
  clip.rate = args->rate;
  auto recorded = voice::record_audio(args->rate, args->seconds);
  // Without a recording the clip is filled with silence of the full length, for example 4000 * 2 =
  // 8000 samples, so the caller gets a valid file either way.
  clip.samples = recorded ? std::move(*recorded)
                          : std::vector<std::uint8_t>(std::size_t(args->rate) * args->seconds,
                                                      voice::kSilence);
  std::string bytes = voice::write_voc(clip);
  std::ofstream out(args->file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The flush pushes buffered bytes out before the check; it also fails if the open or the write
  // did, so this one test covers all three.
  if (!out.flush()) {
    std::cerr << "VREC: cannot write " << args->file << "\n";
    return 1;
  }
  if (!args->quiet) {
    std::cout << "VREC: " << args->seconds << " s at " << args->rate << " Hz "
              << (recorded ? "recorded" : "of silence (no capture device)") << " to " << args->file
              << "\n";
  }
  return 0;
}
