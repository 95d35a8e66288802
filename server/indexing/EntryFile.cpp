/*
 * Builds, reads and writes the queue's entry files "<folder>/<id>.q", each holding "<path>,<id>".
 * Read accepts a file only when the id after its last comma gives back the file's own name.
 */
#include "server/indexing/EntryFile.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/DurableFile.h"
#include "server/indexing/DocumentFiles.h"
#include "server/shell/ServerLog.h"

std::string EntryFile::Name(const std::string& folder, const std::string& idText) {
  return folder + "/" + idText + kExtension;
}

std::string EntryFile::Content(const std::string& documentPath, std::int32_t documentId) {
  return documentPath + "," + std::to_string(documentId);
}

// The id follows the last comma, so a data folder with a comma in its name
// still works.
std::optional<QueueEntry> EntryFile::Read(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error) || std::filesystem::file_size(name, error) == 0) {
    return std::nullopt;
  }
  std::optional<std::string> content = ReadWholeFile(name);
  if (!content) return std::nullopt;

  // A zero byte ends the content, so any bytes after it are ignored.
  std::string_view text(content->c_str());  // read as a terminated text
  std::size_t comma = text.rfind(',');
  // A comma at 0 means an empty path. A path longer than kMaxPathLength is refused.
  if (comma == std::string_view::npos || comma == 0 || comma > QueueEntry::kMaxPathLength) return std::nullopt;
  std::optional<std::int32_t> id = DocumentFiles::ParseId(text.substr(comma + 1));
  std::string folder = std::filesystem::path(name).parent_path().string();
  // A file cut short, such as "/d/doc.ps,12" in "/q/123.q", gives the name "/q/12.q", which
  // differs from its own, so it is refused.
  if (!id || Name(folder, std::to_string(*id)) != name) return std::nullopt;
  return QueueEntry(std::string(text.substr(0, comma)), *id, false);
}

int EntryFile::Write(const std::string& name, const std::string& content, bool sync) {
  return platform::ReplaceFile(name, content, sync);
}
