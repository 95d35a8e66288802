#include "server/http/DirectoryListing.h"

#include <cstdio>

#include "platform/FolderReader.h"
#include "server/http/HtmlEscape.h"
#include "server/http/HttpTime.h"
#include "server/http/UrlPath.h"

namespace {

constexpr std::size_t kNameColumn = 40;

// The link is percent-encoded so that it opens exactly the entry; the
// names shown are HTML-escaped, as a name may hold any byte but "/".
std::string EntryLine(const std::string& url, const std::string& name, const platform::FileStatus& status) {
  std::string line = "<A HREF=\"" + EncodedPath(url == "/" ? url + name : url + "/" + name);
  line += "\"><IMG ALIGN=absbottom BORDER=0 SRC= \"";
  line += status.kind == platform::FileKind::kFolder ? "internal-gopher-menu\"> " : "internal-gopher-unknown\"> ";
  const std::string padding(name.size() < kNameColumn ? kNameColumn - name.size() : 0, ' ');
  // Sizes are shown whole: a file beyond 2 GiB must not show a wrapped size.
  char sizeText[32];
  std::snprintf(sizeText, sizeof sizeText, "%9lld", static_cast<long long>(status.size));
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
  platform::FolderReader dir;
  if (!dir.Open(folder)) return std::nullopt;

  const std::string shown = HtmlEscape(url);
  std::string page = "<TITLE>Directory listing of " + shown + "</TITLE>\r\n<H1>Directory listing of " + shown +
                     "</H1><PRE>";
  while (const std::optional<std::string> entry = dir.Next()) {
    const std::string& name = *entry;
    if (name == ".") continue;
    if (name.compare(0, 2, "..") == 0) {
      if (url != "/") page += "<A HREF=\"" + EncodedPath(ParentUrl(url)) + "\"> Up to higher level directory</A><BR>";
      continue;
    }
    if (name.front() == '.') continue;  // hidden files are not served, so not listed
    page += EntryLine(url, name, dir.StatusOf(name));
  }
  page += "</PRE>\r\n";
  return page;
}
