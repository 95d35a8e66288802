/*
 * Turns an error code into its message text. Codes up to 10000 go to the platform's message
 * lookup, which gives "Error" and the number when it has no text. Codes above 10000 are looked up
 * in a table of socket error names, and the number is shown when the table lacks the code.
 */
#include "server/http/FormatErrorText.h"

#include <cstdio>

#include "platform/ErrorText.h"

namespace {

// The system's message texts are taken into a buffer of this size.
constexpr std::size_t kSystemTextLimit = 128;

struct SocketErrorName {
  long code;
  const char* name;
};

// The sockets library's error names without their leading "WSAE".
constexpr SocketErrorName kSocketErrorNames[] = {
    {10004, "INTR"},        {10009, "BADF"},           {10013, "ACCES"},
    {10014, "FAULT"},       {10022, "INVAL"},          {10024, "MFILE"},
    {10035, "WOULDBLOCK"},  {10036, "INPROGRESS"},     {10037, "ALREADY"},
    {10038, "NOTSOCK"},     {10039, "DESTADDRREQ"},    {10040, "MSGSIZE"},
    {10041, "PROTOTYPE"},   {10042, "PROTOOPT"},       {10043, "PROTONOSUPPORT"},
    {10044, "SOCKTNOSUPPORT"}, {10045, "OPNOTSUPP"},   {10046, "PFNOSUPPORT"},
    {10047, "AFNOSUPPORT"}, {10048, "ADDRINUSE"},      {10049, "ADDRNOTAVAIL"},
    {10050, "NETDOWN"},     {10051, "NETUNREACH"},     {10052, "NETRESET"},
    {10053, "CONNABORTED"}, {10054, "CONNRESET"},      {10055, "NOBUFS"},
    {10056, "ISCONN"},      {10057, "NOTCONN"},        {10058, "SHUTDOWN"},
    {10059, "TOOMANYREFS"}, {10060, "TIMEDOUT"},       {10061, "CONNREFUSED"},
    {10062, "LOOP"},        {10063, "NAMETOOLONG"},    {10064, "HOSTDOWN"},
    {10065, "HOSTUNREACH"}, {10066, "NOTEMPTY"},       {10067, "PROCLIM"},
    {10068, "USERS"},       {10069, "DQUOT"},          {10070, "STALE"},
    {10071, "REMOTE"},      {10101, "DISCON"},
};

std::string SystemErrorText(long code) {
  char fallback[32];
  std::snprintf(fallback, sizeof fallback, "Error %ld", code);
  auto text = platform::SystemMessageText(static_cast<int>(code));
  // With no system text the number is shown instead. A text that is found is cut to 128
  // characters.
  if (!text) return fallback;
  return text->substr(0, kSystemTextLimit);
}

std::string SocketErrorText(long code) {
  char text[64];
  for (const SocketErrorName& entry : kSocketErrorNames) {
    if (entry.code == code) {
      // Names are stored without "WSAE" and "WSA" is written before them here, so 10054 gives
      // "WSACONNRESET".
      std::snprintf(text, sizeof text, "WinSock Error: WSA%s", entry.name);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "WinSock Error: %ld", code);
  return text;
}

}  // namespace

std::string FormatErrorText(long code) {
  if (code <= 10000) return SystemErrorText(code);
  return SocketErrorText(code);
}
