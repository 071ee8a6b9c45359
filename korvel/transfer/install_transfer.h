#pragma once
// Builds the transfer module into the terminal: the keys ALT-C, ALT-S, ALT-F, ALT-T, ALT-U
// and ALT-R, the capture and text-send hooks of the main loop, and the background
// download's frame receiver, requests and status-line count.
#include "korvel/core/terminal.h"
#include "korvel/transfer/transfer_module.h"

namespace korvel {

// Adds the module to `t.modules` and fills the hooks and key commands it serves.
TransferModule& install_transfer(Terminal& t);
// The module installed in `t`, or nullptr.
TransferModule* find_transfer(Terminal& t);

}  // namespace korvel
