// A file in the data folder that exists while a server works on it. Found
// at start-up, it tells that the last run ended without closing its stores
// (a crash, a kill, a power cut), so they must be checked.
#pragma once

#include <string>

class RunMarker {
 public:
  explicit RunMarker(const std::string& dataFolder);

  bool Present() const;
  // Creates the marker; false when it cannot be written (logged).
  bool Place();
  // After the stores were closed cleanly.
  void Remove();

 private:
  std::string path_;
};
