#pragma once
// Body syntax of PXL commands as the terminal executes them: the shared PXL grammar
// (formats/pxl.h) read on the terminal's screen, with the commands that the multimedia
// mode turns off giving `none`.
#include <cstdint>
#include <string_view>

#include "formats/pxl.h"

namespace korvel {

using formats::kMaxPxlFields;
using formats::kTune1;
using formats::kTune2;
using formats::PxlAction;
using formats::PxlCommand;

// Reads a body as it would be executed in `multimedia_mode` (0..3) on a screen of
// `screen_rows` rows. Sound forms need modes 1 or 3, drawing and D need 2 or 3, W and X
// any mode but 0. The empty body gives `none`.
PxlCommand parse_body(std::string_view body, int16_t multimedia_mode, int16_t screen_rows);

}  // namespace korvel
