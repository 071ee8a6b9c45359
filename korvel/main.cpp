// The korvel terminal program. Each module (a folder korvel/NAME with its library
// korvel_NAME) provides "korvel/NAME/install_NAME.h" with install_NAME(Terminal&), which
// fills the hooks and key commands it serves.
#include "korvel/core/key_dispatch.h"
#include "korvel/core/start_up.h"
#include "korvel/core/terminal.h"
#include "korvel/help/install_help.h"
#include "korvel/multimedia/install_multimedia.h"
#include "korvel/multimedia/voice_clips.h"
#include "korvel/transfer/install_transfer.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace {

int korvel_main(pc::Machine& m) {
  korvel::Terminal t(m);
  korvel::install_core_commands(t);
  korvel::install_multimedia(t);
  korvel::install_transfer(t);
  // Text send's "+" option hands the file to the voice module's high-speed upload.
  korvel::find_transfer(t)->high_speed_upload = korvel::high_speed_upload;
  korvel::install_help(t);
  return korvel::run_terminal(t);
}

pc::ProgramInfo korvel_info() {
  pc::ProgramInfo info;
  info.name = "korvel";
  info.summary = "the terminal program of the Velmora online service";
  info.about =
      "Drives a Hayes modem on COM1..COM4 (the platform's modem emulator unless PC_COMn says\n"
      "otherwise), dials the service with Shift-F1, shows its text screens, and draws the PXL\n"
      "pictures and plays the music it sends. ALT-H shows the help pages, ALT-Q quits.\n";
  info.files =
      "  KORVEL.SET, its settings (set up on the first start, readable by its owner only),\n"
      "  the download files KORVEL.DLS and KORVEL.DL1, captures, snapshots and received\n"
      "  files are kept in the current folder. Started from the desktop menu it works in\n"
      "  $XDG_DATA_HOME/velmora/korvel (~/.local/share/velmora/korvel), where its first\n"
      "  start puts the example picture KORO1.PXL (installed in share/korvel).\n";
  info.starter_files = {"KORO1.PXL"};
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  return pc::run(argc, argv, korvel_info(), korvel_main);
}
