/*
 * Maps a file name extension to the content type sent with it. It searches a fixed table in order,
 * ignoring letter case, and returns null when no entry matches.
 */
#include "server/http/ContentTypeTable.h"

#include <strings.h>

#include <string>

namespace {

struct ContentTypeEntry {
  const char* extension;
  const char* type;
};

// Text types name their character set: the pages and the archive's titles
// are UTF-8.
constexpr ContentTypeEntry kContentTypes[] = {
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".csv", "text/csv; charset=utf-8"},
    {".xml", "application/xml"},
    {".json", "application/json"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".ps", "application/postscript"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".pdf", "application/pdf"},
};

}  // namespace

const char* ContentTypeFor(std::string_view extension) {
  // The key is copied so that strcasecmp gets a NUL-terminated text. The whole extension must
  // match, dot included, so ".htm" does not match ".html" and "pdf" does not match ".pdf".
  const std::string key(extension);
  for (const ContentTypeEntry& entry : kContentTypes) {
    if (::strcasecmp(entry.extension, key.c_str()) == 0) return entry.type;
  }
  return nullptr;
}
