/*
 * Creates the transfer module, gives it to the terminal and connects it to the main loop through
 * hooks and key commands. Most of these are small lambdas that hold a plain pointer to the module
 * and pass it on with the terminal they are called with.
 */
#include "korvel/transfer/install_transfer.h"

#include <memory>

#include "korvel/core/key_codes.h"
#include "korvel/transfer/background_download.h"
#include "korvel/transfer/file_commands.h"
#include "korvel/transfer/lrzsz_screen.h"
#include "korvel/transfer/text_send.h"
#include "korvel/transfer/upload.h"

namespace korvel {

TransferModule* find_transfer(Terminal& t) {
  // The list holds modules of several types by base pointer, so the cast picks out the first that
  // is a TransferModule.
  for (auto& m : t.modules)
    if (auto* tm = dynamic_cast<TransferModule*>(m.get())) return tm;
  return nullptr;
}

TransferModule& install_transfer(Terminal& t) {
  auto owned = std::make_unique<TransferModule>();
  // Taken before the move empties the owner. The module stays at this heap address even when the
  // list grows, so the pointer held by the lambdas is good for as long as the module stays in the
  // list.
  TransferModule* tm = owned.get();
  t.modules.push_back(std::move(owned));

  t.hooks.capture_write = [tm](Terminal& t, std::string_view text) { capture_write(t, *tm, text); };
  t.hooks.text_send_step = [tm](Terminal& t) { text_send_step(t, *tm); };
  t.hooks.download_frame = [tm](Terminal& t) { download_frame(t, *tm); };
  t.hooks.download_request = [tm](Terminal& t, int16_t state) { download_request(t, *tm, state); };
  t.hooks.download_total_blocks = [tm](Terminal&) { return tm->download.total_blocks; };

  auto& c = t.commands;
  c[scan::kAltC] = [tm](Terminal& t) { capture_toggle(t, *tm); };
  c[scan::kAltS] = [](Terminal& t) { snapshot(t); };
  c[scan::kAltF] = [](Terminal& t) { file_names(t); };
  c[scan::kAltT] = [tm](Terminal& t) { text_send_toggle(t, *tm); };
  c[scan::kAltU] = [tm](Terminal& t) { xmodem_upload(t, *tm); };
  c[scan::kAltR] = [tm](Terminal& t) { download_dialogue(t, *tm); };
  install_lrzsz(t, *tm);  // ALT-Y and the Zmodem download that starts by itself
  return *tm;
}

}  // namespace korvel
