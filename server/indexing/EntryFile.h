// The entry file of a queued document: "<folder>/<id>.q" holding the
// document's path, a comma and the id, without a line break. It exists
// from the moment the document is accepted until its words are durable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/indexing/QueueEntry.h"

class EntryFile {
 public:
  static constexpr const char* kExtension = ".q";

  // folder + "/" + idText + ".q"
  static std::string Name(const std::string& folder, const std::string& idText);
  static std::string Content(const std::string& documentPath, std::int32_t documentId);
  // The document an entry file names, or none when the file is empty,
  // unreadable, or does not hold "<path>,<id>" for the id of its own name
  // (a file cut short by a crash must not queue a wrong id).
  static std::optional<QueueEntry> Read(const std::string& name);
  // Writes the file so that a crash leaves it complete, or not there; with
  // sync also a power cut (see platform::ReplaceFile). 0 or an errno value.
  static int Write(const std::string& name, const std::string& content, bool sync = true);
};
