// Converts on the calling thread with the interpreter library, and reports
// at once. For the search handler's own tests, which look at the
// conversion without a process around it.
#pragma once

#include "server/search/ConversionRunner.h"

class InProcessConversions : public ConversionRunner {
 public:
  bool Start(const std::string& documentPath, const std::string& device, const std::string& outputName,
             Done done) override;
};
