// The stored documents of a data folder: "<folder>/<id>.ps", the id in
// decimal without leading zeros.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class DocumentFiles {
 public:
  static constexpr std::string_view kExtension = ".ps";

  static std::string Path(const std::string& folder, const std::string& idText);
  // The ids of the documents stored in the folder.
  static std::set<std::int32_t> StoredIds(const std::string& folder);
  // The id of a file named "<id><suffix>", or none for any other name.
  static std::optional<std::int32_t> IdOfName(std::string_view name, std::string_view suffix);
  // A document id as it is written: decimal digits, no leading zero, 1 to
  // INT32_MAX; none for any other text.
  static std::optional<std::int32_t> ParseId(std::string_view digits);
};
