/*
 * Splits a view target into pieces at "_" and ".", skipping empty pieces. It stops after three
 * pieces and returns the second as the id text and the third as the image type.
 */
#include "server/search/ViewTarget.h"

#include <algorithm>
#include <vector>

std::optional<ViewTarget> ViewTarget::Split(const std::string& target) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  // at may equal the size, so a last piece that runs to the end is still cut. No more than three
  // pieces are collected.
  while (at <= target.size() && pieces.size() < 3) {
    // find_first_of returns npos when no separator remains; clamping it to the size makes the rest
    // of the text one piece. For "/searcher_12.tiffg4" this yields "/searcher", "12" and "tiffg4".
    const std::size_t end = std::min(target.find_first_of("_.", at), target.size());
    // Two separators in a row give end == at, and that empty piece is skipped.
    if (end > at) pieces.push_back(target.substr(at, end - at));
    at = end + 1;
  }
  if (pieces.size() < 3) return std::nullopt;
  return ViewTarget{pieces[1], pieces[2]};
}
