/*
 * Moves one non-directory file into the user's trash under the data home. It writes a .trashinfo
 * record holding the file's absolute path and deletion time. MoveToTrash creates the folders,
 * ReserveName claims a free name by creating the info file exclusively, and MoveAcross then moves
 * the file under that name. If the move fails, the reserved info file is deleted.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/PercentEncoding.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string DeletionDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  // Local time with no zone, in the form the record's DeletionDate line uses.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string CandidateName(const fs::path& original, int attempt) {
  if (attempt == 0) return original.filename().string();
  // Attempt 0 keeps "report.pdf"; attempt 1 gives "report.2.pdf", and attempt 2 gives
  // "report.3.pdf".
  return original.stem().string() + "." + std::to_string(attempt + 1) + original.extension().string();
}

// Reserves a name in the trash by creating its info file exclusively, as
// the trash rules ask, so two deletions never pick the same name.
int ReserveName(const std::string& trash, const fs::path& original, std::string* name) {
  std::string record = "[Trash Info]\nPath=" + PercentEncodedPath(original.string()) + "\nDeletionDate=" + DeletionDate() + "\n";
  // A name already taken under files/ or info/ is skipped; after 10000 names EEXIST is returned.
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string candidate = CandidateName(original, attempt);
    if (NameExists(trash + "/files/" + candidate)) continue;
    std::string info = trash + "/info/" + candidate + ".trashinfo";
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    int error = WriteAll(fd, record);
    ::close(fd);
    // A record that could not be written is removed, so it reserves no name.
    if (error != 0) {
      ::unlink(info.c_str());
      return error;
    }
    *name = candidate;
    return 0;
  }
  return EEXIST;
}

// The trash lies on the home's file system; a file elsewhere is copied in
// and then removed.
int MoveAcross(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EXDEV) return errno;
  std::error_code error;
  // copy_options::none fails if the target exists, so a file already in the trash is never
  // overwritten.
  fs::copy_file(from, to, fs::copy_options::none, error);
  if (error) return error.value();
  // If the source cannot be removed, the copy is removed too, so the file never sits both in the
  // trash and in place.
  if (::unlink(from.c_str()) != 0) {
    int failure = errno;
    ::unlink(to.c_str());
    return failure;
  }
  return 0;
}

}  // namespace

std::string TrashFolder() {
  const std::optional<std::string> data = XdgFolder("XDG_DATA_HOME", ".local/share");
  return data ? *data + "/Trash" : std::string();
}

int MoveToTrash(const std::string& path) {
  struct stat status {};
  // lstat, so a symbolic link is trashed itself rather than the file it points to.
  if (::lstat(path.c_str(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  std::string trash = TrashFolder();
  if (trash.empty()) return ENOENT;

  std::error_code error;
  fs::path original = fs::absolute(path, error);
  if (error) return error.value();
  // The trash holds the user's deleted files: only the user may look in.
  if (!Exists(trash)) {
    fs::create_directories(fs::path(trash).parent_path(), error);
    if (::mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  for (const char* part : {"/files", "/info"}) {
    fs::create_directories(trash + part, error);
    if (error) return error.value();
  }

  std::string name;
  if (int failure = ReserveName(trash, original, &name)) return failure;
  // A failed move takes the reserved info file with it, leaving no record without a file.
  if (int failure = MoveAcross(path, trash + "/files/" + name)) {
    ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
    return failure;
  }
  return 0;
}

}  // namespace platform
