// Turns a submitted file into marked PostScript. A PDF is rewritten as
// PostScript by the interpreter's PostScript device; text is typeset by a
// program of our own; PostScript stays as it is. The text to mark comes
// from the interpreter's text device (or, for text, from the file itself).
// The interpreter runs exactly as the server runs its conversions: in a
// child process of the given program ("PROGRAM --convert ..."), in its
// safe mode, under the same limits, in a private folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "submit/DocumentKind.h"

struct SubmissionRequest {
  std::string askedTitle;  // empty: the document's own, else the file name
  std::string keywords;
  std::string fileName;     // what the title falls back to
};

struct MarkedDocument {
  std::string title;
  std::string postScript;  // marks included
};

class DocumentConverter {
 public:
  // program: a program that handles the "--convert" switch like the
  // server does (docuvelle-submit itself).
  explicit DocumentConverter(std::string program);

  // The marked document, or none with failure saying why.
  std::optional<MarkedDocument> Convert(std::string_view bytes, const SubmissionRequest& request,
                                        std::string& failure);

  // The interpreter's own folder for the linked library's version.
  static std::string GhostscriptFolder();

 private:
  struct Outputs {
    std::optional<std::string> postScript;
    std::optional<std::string> text;
  };
  // Runs the devices on the document (ps2write when wanted, txtwrite when
  // wanted) and waits for both.
  Outputs RunInterpreter(std::string_view bytes, DocumentKind kind, bool wantPostScript, bool wantText,
                         std::string& failure);

  std::string program_;
};
