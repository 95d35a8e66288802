// Each conversion in a child process of the server's own program, under
// the limits of the settings (wall clock, processor time, address space,
// file size), at most MaxConversions at once. The loop is told when a
// child ends; one that breaks a limit or crashes counts as a failed
// conversion and leaves nothing behind.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "server/search/ConversionRunner.h"

class ChildConversions : public ConversionRunner {
 public:
  // program: what the child runs (the server's own program file).
  explicit ChildConversions(std::string program);
  ~ChildConversions() override;

  bool Start(const std::string& documentPath, const std::string& device, const std::string& outputName,
             Done done) override;
  int Running() const { return static_cast<int>(jobs_.size()); }

 private:
  struct Job;
  void Finished(Job* job);

  std::string program_;
  std::list<std::unique_ptr<Job>> jobs_;
};
