// Where the indexer gets the words of a document that carries no marked
// text lines: its text as an interpreter reads it, and the title it was
// submitted with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TextExtractor {
 public:
  virtual ~TextExtractor() = default;

  // As much of the document's text as could be had: empty when none. A
  // failure is logged here; the caller records whatever came back.
  virtual std::string Text(const std::string& documentPath) = 0;
  // The title given when the document was submitted, or none.
  virtual std::optional<std::string> Title(std::int32_t documentId) = 0;
};
