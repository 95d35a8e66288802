// The request target split into a handler name and its query parameters:
// "/searcher?SearchStr=a+b%21&x" is the handler "searcher" with the
// parameters searchstr = "a b!" and x = "".
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QueryParameters {
 public:
  // Without a "?" the handler name stays empty and there are no parameters.
  // Parameters beyond maxParameters are ignored, so a long target cannot
  // make many strings.
  void Parse(std::string_view target, std::size_t maxParameters = 256);

  const std::string& HandlerName() const { return handlerName_; }
  // The value of the first parameter whose name equals name in lower case,
  // or null. The pointer stays valid while this object lives unchanged.
  const std::string* Find(std::string_view name) const;

  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<std::string>& Values() const { return values_; }

 private:
  void AddPair(std::string_view pair);

  std::string handlerName_;
  std::vector<std::string> names_;   // lower case, in order of appearance
  std::vector<std::string> values_;
};
