/*
 * Finds or creates the system account the service runs as, and hands paths to it. FindAccount
 * fills a SystemAccount with ids and a group name. EnsureSystemAccount runs useradd when the
 * account is missing and then looks it up again. The Give functions return 0 or the errno.
 */
#include "platform/SystemAccount.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/Shell.h"

namespace platform {

namespace {

// getpwnam_r with a buffer that grows: the reentrant forms, since the
// installer may look accounts up while other code does too.
std::optional<SystemAccount> FindAccount(const std::string& name) {
  std::string buffer(1024, '\0');
  passwd entry {};
  passwd* found = nullptr;
  int error = 0;
  // Each ERANGE doubles the buffer, from 1024 to 2048 to 4096 bytes, until the entry fits.
  while ((error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || found == nullptr) return std::nullopt;
  SystemAccount account;
  account.name = name;
  account.uid = entry.pw_uid;
  account.gid = entry.pw_gid;
  group groupEntry {};
  group* groupFound = nullptr;
  // The same buffer is reused for the group, since the account's ids were already copied out of
  // it.
  while ((error = ::getgrgid_r(account.gid, &groupEntry, buffer.data(), buffer.size(), &groupFound)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  // A gid without a group entry is named by its number as text, such as "998".
  account.group = (error == 0 && groupFound != nullptr) ? groupFound->gr_name : std::to_string(account.gid);
  return account;
}

}  // namespace

std::string ServiceAccountName() {
  const char* name = std::getenv("DOCUVELLE_SERVICE_ACCOUNT");
  return (name != nullptr && name[0] != '\0') ? name : "docuvelle";
}

int EnsureSystemAccount(const std::string& name, const std::string& home, SystemAccount* account) {
  std::optional<SystemAccount> found = FindAccount(name);
  if (!found) {
    int status = RunProgram({"useradd", "--system", "--user-group", "--home-dir", home, "--no-create-home", "--shell",
                             "/usr/sbin/nologin", "--comment", "Docuvelle server", name});
    // Both a failed useradd and an account still missing afterwards are reported as ENOENT.
    if (status != 0) return ENOENT;
    found = FindAccount(name);
    if (!found) return ENOENT;
  }
  *account = *found;
  return 0;
}

bool RunsAsRoot() { return ::geteuid() == 0; }

int GiveToAccount(const std::string& path, const SystemAccount& account) {
  // lchown changes a symbolic link itself, not the file it points to.
  return ::lchown(path.c_str(), account.uid, account.gid) == 0 ? 0 : errno;
}

int GiveToGroup(const std::string& path, gid_t group) {
  // An owner of -1 leaves the owner as it is, so only the group changes.
  return ::chown(path.c_str(), static_cast<uid_t>(-1), group) == 0 ? 0 : errno;
}

}  // namespace platform
