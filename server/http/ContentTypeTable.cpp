#include "server/http/ContentTypeTable.h"

#include <strings.h>

#include <string>

namespace {

struct ContentTypeEntry {
  const char* extension;
  const char* type;
};

constexpr ContentTypeEntry kContentTypes[] = {
    {".gif", "image/gif"},  {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"},
    {".htm", "text/html"},  {".html", "text/html"},   {".txt", "text/plain"},
    {".ps", "application/postscript"}, {".tif", "image/tiff"}, {".tiff", "image/tiff"},
    {".pdf", "application/pdf"},
};

}  // namespace

const char* ContentTypeFor(std::string_view extension) {
  const std::string key(extension);
  for (const ContentTypeEntry& entry : kContentTypes) {
    if (::strcasecmp(entry.extension, key.c_str()) == 0) return entry.type;
  }
  return nullptr;
}
