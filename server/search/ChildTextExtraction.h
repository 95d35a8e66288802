// Extracts a document's text with the interpreter's text output device in
// a child process of the server's own program, under the limits of every
// conversion, and waits for it on the calling thread (the indexer's, which
// has nothing else to do meanwhile). The titles come from the caller.
#pragma once

#include <functional>
#include <string>

#include "server/indexing/TextExtractor.h"

class ChildTextExtraction : public TextExtractor {
 public:
  using TitleLookup = std::function<std::optional<std::string>(std::int32_t)>;

  // program: what the child runs (the server's own program file).
  ChildTextExtraction(std::string program, TitleLookup titleOf);

  std::string Text(const std::string& documentPath) override;
  std::optional<std::string> Title(std::int32_t documentId) override;

 private:
  std::string program_;
  TitleLookup titleOf_;
};
