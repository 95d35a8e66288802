/*
 * Refuses empty, overlong and config-naming paths whatever the setting; after that, required
 * authentication needs both user and password non-empty.
 */
#include "server/http/AccessCheck.h"

int CheckAccess(const std::string& canonicalPath, const std::string& user, const std::string& password,
                bool requireAuthentication) {
  if (canonicalPath.empty() || canonicalPath.size() > kMaxPathLength) return kAccessRefused;
  // This is a substring match, so "xconfig.cfg" and "config.cfg.bak" are refused too.
  if (canonicalPath.find("config.cfg") != std::string::npos) return kAccessRefused;
  if (!requireAuthentication) return kAccessGranted;
  if (!user.empty() && !password.empty()) return kAccessNoReply;
  return kAccessNeedsLogin;
}
