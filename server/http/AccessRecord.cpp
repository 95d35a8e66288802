#include "server/http/AccessRecord.h"

std::string AccessRecord::Line() const {
  struct tm local {};
  localtime_r(&time, &local);
  char timeText[64];
  std::strftime(timeText, sizeof timeText, "%d/%b/%Y %H:%M:%S", &local);
  std::string line;
  line.reserve(host.size() + request.size() + 64);
  line += host;
  line += ' ';
  line += ident;
  line += ' ';
  line += authuser;
  line += " [";
  line += timeText;
  line += "] \"";
  line += request;
  line += "\" ";
  line += std::to_string(status);
  line += ' ';
  line += std::to_string(bytes);
  line += '\n';
  return line;
}
