#include "server/http/AccessCheck.h"

#include <filesystem>
#include <system_error>

namespace {

std::string CanonicalText(const std::string& path, std::error_code& error) {
  std::string text = std::filesystem::weakly_canonical(path, error).string();
  // A folder's canonical form may keep a closing separator; compare without.
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (path == folder) return true;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

int CheckAccess(std::string& filePath, const std::string& webFolder, const std::string& user,
                const std::string& password, bool requireAuthentication) {
  std::error_code error;
  std::string canonical = CanonicalText(filePath, error);
  if (error || canonical.size() > kMaxPathLength) return kAccessRefused;
  filePath = canonical;
  if (filePath.find("config.cfg") != std::string::npos) return kAccessRefused;

  std::string folder = CanonicalText(webFolder, error);
  if (error || !IsInsideFolder(filePath, folder)) return kAccessRefused;

  if (!requireAuthentication) return kAccessGranted;
  if (!user.empty() && !password.empty()) return kAccessNoReply;
  return kAccessNeedsLogin;
}
