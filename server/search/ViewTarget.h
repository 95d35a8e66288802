// The target of a document view, "searcher_<id>.<image type>": split at
// every "_" and "." with empty pieces skipped; the first piece (the
// handler's name and any path before it) is ignored, the second is the id
// text, the third the image type, further pieces are ignored. A query part
// is not removed: it stays in whichever piece it falls.
#pragma once

#include <optional>
#include <string>

struct ViewTarget {
  std::string idText;
  std::string imageType;

  // None when the target has fewer than three pieces.
  static std::optional<ViewTarget> Split(const std::string& target);
};
