/*
 * Parses by the shared grammar first, then lets the mode replace the action; other fields stay as
 * parsed.
 */
#include "korvel/multimedia/pxl_body.h"

namespace korvel {

PxlCommand parse_body(std::string_view body, int16_t multimedia_mode, int16_t screen_rows) {
  PxlCommand cmd = formats::parse_pxl_body(body, screen_rows);
  cmd.action = formats::action_in_mode(cmd.action, multimedia_mode);
  return cmd;
}

}  // namespace korvel
