#include "platform/RegistryFile.h"

#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Files.h"

namespace platform {

namespace fs = std::filesystem;

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

std::string RegistryFile::DataPath() const {
  // A registry file that is a symbolic link is changed where it points to,
  // so the rename replaces the real file instead of the link.
  if (IsSymbolicLink(path_)) {
    std::error_code error;
    fs::path target = fs::canonical(path_, error);
    if (!error) return target.string();
  }
  return path_;
}

int RegistryFile::Read(RegistryHive* hive) const {
  std::string text;
  if (int error = AtomicFile(DataPath()).Read(&text)) return error;
  return hive->Parse(text);
}

int RegistryFile::Modify(const Change& change) const {
  std::string dataPath = DataPath();
  std::error_code error;
  fs::create_directories(FolderOf(dataPath), error);
  if (error) return error.value();

  return AtomicFile(dataPath).Modify([&change](std::string& text, bool* changed) {
    RegistryHive hive;
    if (int result = hive.Parse(text)) return result;
    if (int result = change(hive, changed)) return result;
    if (*changed) text = hive.Serialize();
    return 0;
  });
}

}  // namespace platform
