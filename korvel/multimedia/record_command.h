#pragma once
// Record command and reading back the picture list: every framed PXL body in arrival
// order, in fixed slots of 30 characters, for redrawing the picture.
#include <string>
#include <string_view>

#include "korvel/core/stores.h"

namespace korvel {

// `picture_count` grows by one up to 2000 and the body (its first 30 characters, padded
// with blanks) goes into the slot of that number, so a full list overwrites slot 2000
// with every further command.
void record_command(PictureList& list, std::string_view body);

// Entry n (1..picture_count) without its trailing blanks; empty outside that range.
std::string picture_entry(const PictureList& list, int n);

}  // namespace korvel
