// The installer's only exception: a failed copy, carrying its message
// text. The phase that catches it shows the text and rolls back.
#pragma once

#include <exception>
#include <string>

class FileCopyException : public std::exception {
 public:
  explicit FileCopyException(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
