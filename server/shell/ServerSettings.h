// The server's settings record, read from the configuration key at
// start-up (ReadSettings) and readable from the whole server. Read-only
// after start-up except FileId.
#pragma once

#include <cstddef>
#include <string>

struct ServerSettings {
  std::string DataPath;
  std::string MainPath;
  std::string GSPath;
  std::string webFolder;      // MainPath + "/webdocs/"
  std::string accessLogPath;  // MainPath + "/zanduServer.log"
  std::string defaultPage = "default.html";
  std::string fallbackPage = "bogus.html";
  int port = 80;
  int FileId = -1;

  // The configuration key held "firstTime" at start-up: the stores may be
  // created only on this first start after an installation.
  bool firstTimePresent = false;

  // Built in; nothing in the system changes them.
  // Connections open at once. Clients that read slowly hold theirs while
  // their reply is on its way, so there is room for many of them besides
  // the ordinary ones.
  int MaxConnects = 512;
  int IdleTimeout = 600;  // seconds
  int SweepPeriod = 60;   // seconds
  bool AccessLogEnabled = true;
  bool StatusEnabled = true;
  bool VerboseStatus = false;
  bool ResolveClientNames = false;
  bool TrayActivity = true;
  bool RequireAuthentication = false;

  // What clients can make the server hold, whatever they send.
  std::size_t MaxRequestBytes = 64u << 20;   // one request, body included
  std::size_t MaxHeaderBytes = 64u << 10;    // request line and header lines
  int MaxQueryParameters = 256;              // more are ignored
  std::size_t MaxBufferedBytes = 256u << 20; // all connections together; beyond, 503

  // Document conversions, each in a child process of its own.
  int MaxConversions = 2;                              // at once; beyond, 503
  int ConversionTimeLimit = 60;                        // seconds of wall-clock time
  int ConversionCpuLimit = 60;                         // seconds of processor time
  unsigned long long ConversionMemoryLimit = 1ull << 30;   // address space
  unsigned long long ConversionOutputLimit = 256ull << 20; // size of any file it writes

  // Puts the built-in values and the page names back to what they always are.
  void SetBuiltInValues();
};

// The one settings record of the process (held for the application object).
ServerSettings& Settings();
