// A fresh folder only this process may use, removed with what it holds
// when the object goes.
#pragma once

#include <optional>
#include <string>

class PrivateFolder {
 public:
  // None when the folder could not be made (logged).
  static std::optional<PrivateFolder> Make();
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  ~PrivateFolder();

  const std::string& Path() const { return path_; }

 private:
  explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};
