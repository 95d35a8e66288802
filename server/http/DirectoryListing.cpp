#include "server/http/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "server/http/HttpTime.h"

namespace {

constexpr std::size_t kNameColumn = 40;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct EntryStatus {
  bool isDirectory = false;
  long long size = 0;
  std::time_t modified = 0;
};

EntryStatus StatusOf(DIR* dir, const char* name) {
  struct stat status {};
  EntryStatus result;
  if (::fstatat(::dirfd(dir), name, &status, 0) != 0 &&
      ::fstatat(::dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return result;
  }
  result.isDirectory = S_ISDIR(status.st_mode);
  result.size = static_cast<long long>(status.st_size);
  result.modified = status.st_mtime;
  return result;
}

std::string EntryLine(const std::string& url, const std::string& name, const EntryStatus& status) {
  std::string line = "<A HREF=\"" + url;
  if (url != "/") line += "/";
  line += name;
  line += "\"><IMG ALIGN=absbottom BORDER=0 SRC= \"";
  line += status.isDirectory ? "internal-gopher-menu\"> " : "internal-gopher-unknown\"> ";
  const std::string padding(name.size() < kNameColumn ? kNameColumn - name.size() : 0, ' ');
  // Sizes are shown whole: a file beyond 2 GiB must not show a wrapped size.
  char sizeText[32];
  std::snprintf(sizeText, sizeof sizeText, "%9lld", status.size);
  line += name + "</A> " + padding + " " + sizeText + " bytes    " + ListingTimeText(status.modified) + "<BR>";
  return line;
}

}  // namespace

std::string ParentUrl(const std::string& url) {
  if (url.size() < 2) return "/";
  const std::size_t slash = url.rfind('/', url.size() - 2);
  if (slash == std::string::npos || slash == 0) return "/";
  return url.substr(0, slash);
}

std::optional<std::string> DirectoryListing(const std::string& folder, const std::string& url) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;

  std::string page = "<TITLE>Directory listing of " + url + "</TITLE>\r\n<H1>Directory listing of " + url +
                     "</H1><PRE>";
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == ".") continue;
    if (name.compare(0, 2, "..") == 0) {
      if (url != "/") page += "<A HREF=\"" + ParentUrl(url) + "\"> Up to higher level directory</A><BR>";
      continue;
    }
    page += EntryLine(url, name, StatusOf(dir.get(), entry->d_name));
  }
  page += "</PRE>\r\n";
  return page;
}
