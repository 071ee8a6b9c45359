/*
 * Stores bodies in numbered, blank-padded slots and reads them back. The count grows before the
 * write, so numbering starts at 1 and slot 0 stays unused.
 */
#include "korvel/multimedia/record_command.h"

#include <algorithm>

namespace korvel {

void record_command(PictureList& list, std::string_view body) {
  if (list.picture_count < PictureList::kSlots) ++list.picture_count;
  auto& slot = list.slots[static_cast<size_t>(list.picture_count)];
  slot.fill(' ');
  std::copy_n(body.begin(), std::min<size_t>(body.size(), PictureList::kSlotWidth), slot.begin());
}

std::string picture_entry(const PictureList& list, int n) {
  if (n < 1 || n > list.picture_count) return {};
  const auto& slot = list.slots[static_cast<size_t>(n)];
  // Padding and a body's own trailing blanks look alike, so both are cut.
  size_t len = PictureList::kSlotWidth;
  while (len > 0 && slot[len - 1] == ' ') --len;
  return std::string(slot.data(), len);
}

}  // namespace korvel
