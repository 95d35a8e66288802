/*
 * Formats a time through strftime as UTC or local text, with one format for each use.
 */
#include "server/http/HttpTime.h"

namespace {

std::string Format(const struct tm& parts, const char* format) {
  char text[96];
  // strftime returns zero when the text does not fit in 96 characters, and the result is then
  // empty.
  std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace

std::string HttpDateText(std::time_t time) {
  struct tm utc {};
  gmtime_r(&time, &utc);
  return Format(utc, "%a, %d %b %Y %H:%M:%S");
}

std::string ListingTimeText(std::time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  return Format(local, "%a %b %d %H:%M:%S %Y");
}

std::string StatusTimeText(std::time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  return Format(local, "%m/%d/%y %H:%M:%S");
}
