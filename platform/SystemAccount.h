// The system account a service runs as. Its name is
// $DOCUVELLE_SERVICE_ACCOUNT, else "docuvelle"; tests name an account that
// exists already, so that nothing is added to the machine's user database.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

struct SystemAccount {
  std::string name;
  std::string group;  // the account's own group
  uid_t uid = 0;
  gid_t gid = 0;
};

std::string ServiceAccountName();

// Finds the account, or makes it a system account with its own group, the
// home folder given (not created) and no login shell. 0 or an errno value
// (ENOENT when the account could not be made).
int EnsureSystemAccount(const std::string& name, const std::string& home, SystemAccount* account);

// Whether the process runs as root: an installation is then the machine's,
// not the user's.
bool RunsAsRoot();
// Gives the file, folder or symbolic link itself (a link is never
// followed) to the account and its group. 0 or an errno value.
int GiveToAccount(const std::string& path, const SystemAccount& account);
// Gives what the path names (links followed) to the group; the owner
// stays. 0 or an errno value.
int GiveToGroup(const std::string& path, gid_t group);

}  // namespace platform
