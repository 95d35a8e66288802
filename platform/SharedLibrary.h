// A shared library loaded while the program runs, for a program that must
// still start (and say what is missing) on a machine that lacks it.
#pragma once

#include <memory>
#include <string>

namespace platform {

class SharedLibrary {
 public:
  // The library, its symbols kept to itself; none with the loader's text
  // of the failure in *failure.
  static std::unique_ptr<SharedLibrary> Load(const std::string& path, std::string* failure);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The symbol's address; nullptr when the library has none.
  void* Symbol(const std::string& name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}

  void* handle_;
};

}  // namespace platform
