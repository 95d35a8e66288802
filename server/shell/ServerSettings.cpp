/*
 * Holds the process's single settings record and restores its built-in fields by copying them from
 * a newly built default record.
 */
#include "server/shell/ServerSettings.h"

// A function-local static is built on the first call and lives until the process ends.
ServerSettings& Settings() {
  static ServerSettings settings;
  return settings;
}

void ServerSettings::SetBuiltInValues() {
  // The defaults are written only in the header, and this copy leaves the paths, port, FileId and
  // firstTimePresent untouched, so any new built-in field also needs a line here.
  const ServerSettings defaults;
  defaultPage = defaults.defaultPage;
  fallbackPage = defaults.fallbackPage;
  MaxConnects = defaults.MaxConnects;
  IdleTimeout = defaults.IdleTimeout;
  SweepPeriod = defaults.SweepPeriod;
  AccessLogEnabled = defaults.AccessLogEnabled;
  StatusEnabled = defaults.StatusEnabled;
  VerboseStatus = defaults.VerboseStatus;
  ResolveClientNames = defaults.ResolveClientNames;
  TrayActivity = defaults.TrayActivity;
  RequireAuthentication = defaults.RequireAuthentication;
  MaxRequestBytes = defaults.MaxRequestBytes;
  MaxHeaderBytes = defaults.MaxHeaderBytes;
  MaxQueryParameters = defaults.MaxQueryParameters;
  MaxBufferedBytes = defaults.MaxBufferedBytes;
  MaxConversions = defaults.MaxConversions;
  ConversionTimeLimit = defaults.ConversionTimeLimit;
  ConversionCpuLimit = defaults.ConversionCpuLimit;
  ConversionMemoryLimit = defaults.ConversionMemoryLimit;
  ConversionOutputLimit = defaults.ConversionOutputLimit;
}
