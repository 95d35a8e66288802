/*
 * Maps document ids to "<folder>/<id>.ps" names and back. Only canonical decimal text is taken as
 * an id, so each id has exactly one file name.
 */
#include "server/indexing/DocumentFiles.h"

#include <filesystem>
#include <system_error>

std::string DocumentFiles::Path(const std::string& folder, const std::string& idText) {
  return folder + "/" + idText + std::string(kExtension);
}

std::set<std::int32_t> DocumentFiles::StoredIds(const std::string& folder) {
  std::set<std::int32_t> ids;
  std::error_code error;
  // With the error_code form, a missing or unreadable folder starts no listing and gives an empty
  // set instead of throwing.
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    if (auto id = IdOfName(item.path().filename().string(), kExtension)) ids.insert(*id);
  }
  return ids;
}

std::optional<std::int32_t> DocumentFiles::IdOfName(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return std::nullopt;
  return ParseId(name.substr(0, name.size() - suffix.size()));
}

std::optional<std::int32_t> DocumentFiles::ParseId(std::string_view digits) {
  // Ten digits reach INT32_MAX (2147483647). A leading zero would give one id a second name, such
  // as "07" beside "7", and it also refuses "0", so no id is 0.
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}
