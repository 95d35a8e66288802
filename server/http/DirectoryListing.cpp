#include "server/http/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "server/http/HtmlEscape.h"
#include "server/http/HttpTime.h"
#include "server/http/UrlPath.h"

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

// The link is percent-encoded so that it opens exactly the entry; the
// names shown are HTML-escaped, as a name may hold any byte but "/".
std::string EntryLine(const std::string& url, const std::string& name, const EntryStatus& status) {
  std::string line = "<A HREF=\"" + EncodedPath(url == "/" ? url + name : url + "/" + name);
  line += "\"><IMG ALIGN=absbottom BORDER=0 SRC= \"";
  line += status.isDirectory ? "internal-gopher-menu\"> " : "internal-gopher-unknown\"> ";
  const std::string padding(name.size() < kNameColumn ? kNameColumn - name.size() : 0, ' ');
  // Sizes are shown whole: a file beyond 2 GiB must not show a wrapped size.
  char sizeText[32];
  std::snprintf(sizeText, sizeof sizeText, "%9lld", status.size);
  line += HtmlEscape(name) + "</A> " + padding + " " + sizeText + " bytes    " + ListingTimeText(status.modified) + "<BR>";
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

  const std::string shown = HtmlEscape(url);
  std::string page = "<TITLE>Directory listing of " + shown + "</TITLE>\r\n<H1>Directory listing of " + shown +
                     "</H1><PRE>";
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == ".") continue;
    if (name.compare(0, 2, "..") == 0) {
      if (url != "/") page += "<A HREF=\"" + EncodedPath(ParentUrl(url)) + "\"> Up to higher level directory</A><BR>";
      continue;
    }
    if (name.front() == '.') continue;  // hidden files are not served, so not listed
    page += EntryLine(url, name, StatusOf(dir.get(), entry->d_name));
  }
  page += "</PRE>\r\n";
  return page;
}
