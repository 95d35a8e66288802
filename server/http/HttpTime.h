// Time texts of the replies.
#pragma once

#include <ctime>
#include <string>

// UTC as "%a, %d %b %Y %H:%M:%S" (Date and Last-modified lines).
std::string HttpDateText(std::time_t time);
// Local time as "%a %b %d %H:%M:%S %Y" (directory listings).
std::string ListingTimeText(std::time_t time);
// Local time as "%m/%d/%y %H:%M:%S" (status messages).
std::string StatusTimeText(std::time_t time);
