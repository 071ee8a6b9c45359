// The korvel terminal program. Each module built in (a folder korvel/NAME with its library
// korvel_NAME) provides "korvel/NAME/install_NAME.h" with install_NAME(Terminal&), which
// fills the hooks and key commands it serves; the build defines KORVEL_WITH_NAME for it.
#include "korvel/core/key_dispatch.h"
#include "korvel/core/start_up.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

#if KORVEL_WITH_MULTIMEDIA
#include "korvel/multimedia/install_multimedia.h"
#include "korvel/multimedia/voice_clips.h"
#endif
#if KORVEL_WITH_TRANSFER
#include "korvel/transfer/install_transfer.h"
#endif
#if KORVEL_WITH_HELP
#include "korvel/help/install_help.h"
#endif

namespace {

int korvel_main(pc::Machine& m) {
  korvel::Terminal t(m);
  korvel::install_core_commands(t);
#if KORVEL_WITH_MULTIMEDIA
  korvel::install_multimedia(t);
#endif
#if KORVEL_WITH_TRANSFER
  korvel::install_transfer(t);
#endif
#if KORVEL_WITH_MULTIMEDIA && KORVEL_WITH_TRANSFER
  // Text send's "+" option hands the file to the voice module's high-speed upload.
  korvel::find_transfer(t)->high_speed_upload = korvel::high_speed_upload;
#endif
#if KORVEL_WITH_HELP
  korvel::install_help(t);
#endif
  return korvel::run_terminal(t);
}

}  // namespace

int main() {
  return pc::run(korvel_main);
}
