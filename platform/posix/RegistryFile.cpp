#include "platform/RegistryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/DurableFile.h"
#include "platform/FileHandle.h"
#include "platform/Files.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryInfix = ".new-";
constexpr std::size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX
constexpr mode_t kNewFileMode = 0644;

int LockFile(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

std::string RegistryFile::DataPath() const {
  // A registry file that is a symbolic link is changed where it points to,
  // so the rename replaces the real file instead of the link.
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    std::error_code error;
    fs::path target = fs::canonical(path_, error);
    if (!error) return target.string();
  }
  return path_;
}

int RegistryFile::Read(RegistryHive* hive) const {
  std::string dataPath = DataPath();
  // Without a lock file no writer has run yet; the rename that replaces the
  // file is atomic, so reading without the lock is safe then (and needs no
  // write access to the folder).
  FileHandle lock(::open((dataPath + ".lock").c_str(), O_RDONLY | O_CLOEXEC));
  if (lock.Get() >= 0) {
    if (int error = LockFile(lock.Get(), LOCK_SH)) return error;
  }
  return ReadUnlocked(dataPath, hive);
}

int RegistryFile::ReadUnlocked(const std::string& dataPath, RegistryHive* hive) const {
  FileHandle file(::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT) return hive->Parse("");
    return errno;
  }
  std::string text;
  if (int error = ReadAll(file.Get(), text)) return error;
  return hive->Parse(text);
}

int RegistryFile::Modify(const Change& change) const {
  std::string dataPath = DataPath();
  std::error_code error;
  fs::create_directories(FolderOf(dataPath), error);
  if (error) return error.value();

  FileHandle lock(::open((dataPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode));
  if (lock.Get() < 0) return errno;
  if (int result = LockFile(lock.Get(), LOCK_EX)) return result;

  RegistryHive hive;
  if (int result = ReadUnlocked(dataPath, &hive)) return result;
  bool changed = false;
  if (int result = change(hive, &changed)) return result;
  if (!changed) return 0;
  RemoveStaleTemporaries(dataPath);
  return WriteAtomically(dataPath, hive.Serialize());
}

int RegistryFile::WriteAtomically(const std::string& dataPath, const std::string& text) const {
  std::string temporary = dataPath + kTemporaryInfix + "XXXXXX";
  FileHandle file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return errno;

  // The new file keeps the old one's permissions and, where the process may
  // set it, its owner (an ordinary user may not: the file is then theirs).
  struct stat old {};
  bool hadOld = ::stat(dataPath.c_str(), &old) == 0;
  int result = ::fchmod(file.Get(), hadOld ? (old.st_mode & 07777) : kNewFileMode) == 0 ? 0 : errno;
  if (hadOld && result == 0 && ::fchown(file.Get(), old.st_uid, old.st_gid) != 0) result = 0;
  if (result == 0) result = WriteAll(file.Get(), text);
  if (result == 0 && ::fsync(file.Get()) != 0) result = errno;
  int closeResult = file.Close();
  if (result == 0) result = closeResult;
  if (result == 0 && ::rename(temporary.c_str(), dataPath.c_str()) != 0) result = errno;
  if (result != 0) {
    ::unlink(temporary.c_str());
    return result;
  }
  return SyncFolder(FolderOf(dataPath));
}

void RegistryFile::RemoveStaleTemporaries(const std::string& dataPath) const {
  // A temporary file exists only while its writer holds the exclusive lock;
  // one found by the holder of that lock was left by a writer that died.
  std::string prefix = FileNameOf(dataPath) + kTemporaryInfix;
  std::string folder = FolderOf(dataPath);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() == prefix.size() + kTemporarySuffixLength && name.compare(0, prefix.size(), prefix) == 0) {
      ::unlink((folder + "/" + name).c_str());
    }
  }
  ::closedir(dir);
}

}  // namespace platform
