/*
 * Tests the error texts and codes: the phrase without its line break, or "error" and the number;
 * the system text with its line break, or none for an unknown or negative code; and the errno to
 * Windows Sockets mapping for each socket error.
 */
#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(SystemErrorPhrase, IsTheTextWithoutItsLineBreakOrTheNumber) {
  EXPECT_EQ("Is a directory", SystemErrorPhrase(EISDIR));
  // 4242 has no system text, so the phrase falls back to "error" and the number.
  EXPECT_EQ("error 4242", SystemErrorPhrase(4242));
}

TEST(SystemMessageText, IsTheSystemsTextWithALineBreak) {
  EXPECT_EQ("No such file or directory\n", SystemMessageText(ENOENT));
  EXPECT_EQ("Permission denied\n", SystemMessageText(EACCES));
  EXPECT_EQ(std::nullopt, SystemMessageText(4242));
  EXPECT_EQ(std::nullopt, SystemMessageText(-1));
}

TEST(WinsockErrorFromErrno, MapsEachSocketErrorToItsWindowsSocketsCode) {
  struct Case {
    int error;
    int code;
  };
  // Two errno values can share a code: EWOULDBLOCK and EAGAIN both give 10035, and EPIPE gives
  // 10054 like ECONNRESET.
  const Case cases[] = {
      {EINTR, 10004},         {EBADF, 10009},           {EACCES, 10013},         {EFAULT, 10014},
      {EINVAL, 10022},        {EMFILE, 10024},          {EWOULDBLOCK, 10035},    {EAGAIN, 10035},
      {EINPROGRESS, 10036},   {EALREADY, 10037},        {ENOTSOCK, 10038},       {EDESTADDRREQ, 10039},
      {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},    {EPROTONOSUPPORT, 10043},
      {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},   {EAFNOSUPPORT, 10047},
      {EADDRINUSE, 10048},    {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},       {ENETUNREACH, 10051},
      {ENETRESET, 10052},     {ECONNABORTED, 10053},    {ECONNRESET, 10054},     {EPIPE, 10054},
      {ENOBUFS, 10055},       {EISCONN, 10056},         {ENOTCONN, 10057},       {ESHUTDOWN, 10058},
      {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},   {ELOOP, 10062},
      {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065},   {ENOTEMPTY, 10066},
      {EUSERS, 10068},        {EDQUOT, 10069},          {ESTALE, 10070},         {EREMOTE, 10071},
      // Without a counterpart the code stays as it is.
      {ENOMEM, ENOMEM},       {0, 0},
  };
  // The errno value is printed with a failure, so the case that broke can be found.
  for (const Case& c : cases) EXPECT_EQ(c.code, WinsockErrorFromErrno(c.error)) << "errno " << c.error;
}

}  // namespace
}  // namespace platform
