#include "server/http/WebFolder.h"

#include <cerrno>
#include <filesystem>

#include "platform/OpenBeneath.h"

namespace {

// The full path of relative below folder, for a path without links, where
// the lexical form is the canonical one.
std::string JoinLexically(const std::string& folder, const std::string& relative) {
  std::string normal = std::filesystem::path(relative).lexically_normal().string();
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  if (normal.empty() || normal == ".") return folder;
  return folder == "/" ? folder + normal : folder + "/" + normal;
}

}  // namespace

WebFolder::Opened WebFolder::Open(const std::string& folderPath, const std::string& relative, std::time_t now) {
  Opened opened;
  if (!Refresh(folderPath, now)) {
    opened.error = errno;
    return opened;
  }
  const std::string name = relative.empty() ? "." : relative;
  // Most paths have no links: then the path needs no asking after.
  opened.fd = platform::OpenBeneathForReading(folder_.Get(), name, platform::kNoLinks);
  if (opened.fd >= 0) {
    opened.path = JoinLexically(canonicalPath_, name);
    return opened;
  }
  if (errno == ELOOP) opened.fd = platform::OpenBeneathForReading(folder_.Get(), name);
  if (opened.fd < 0) {
    opened.error = errno;
    return opened;
  }
  opened.path = platform::DescriptorPath(opened.fd);
  return opened;
}

bool WebFolder::Refresh(const std::string& folderPath, std::time_t now) {
  if (folder_.Get() >= 0 && folderPath == openedPath_ && now == openedAt_) return true;
  const int fd = platform::OpenFolderForBeneath(folderPath);
  if (fd < 0) {
    folder_.Reset();
    return false;
  }
  folder_.Reset(fd);
  openedPath_ = folderPath;
  canonicalPath_ = platform::DescriptorPath(fd);
  openedAt_ = now;
  return true;
}
