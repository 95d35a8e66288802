// Starting the server with the machine when Setup runs as root: a systemd
// service unit "docuvelle.service" that runs the server as a system account,
// and a logrotate file for its logs. The unit's and the logrotate file's
// texts come from the templates that the Debian package fills in too.
//
// The account owns the data folder and the log folder (both logs go there:
// the server log as the service's current folder, the access log through
// a link in the main folder, which stays root's and read-only to the
// account). The configuration's folder is the account group's to write,
// because the server advances the document counter in it. The service is
// enabled and (re)started where systemd runs (platform/Shell.h).
#pragma once

#include <string>

#include "platform/SystemAccount.h"

class StartupService {
 public:
  struct Settings {
    std::string mainFolder;
    std::string dataFolder;
    unsigned port = 0;
  };
  // The places the service's texts name.
  struct Places {
    std::string program;
    std::string dataFolder;
    std::string logFolder;
    std::string configFolder;
    unsigned port = 0;
  };

  static constexpr const char* kUnitName = "docuvelle.service";
  static constexpr const char* kLogrotateName = "docuvelle";
  static constexpr const char* kAccessLogName = "zanduServer.log";

  // Ports below this one need the capability to bind them.
  static constexpr unsigned kFirstUnprivilegedPort = 1024;

  // Makes the account, hands it its folders, writes the unit and the
  // logrotate file, then enables and restarts the service. False after
  // its own message when a step fails.
  bool Install(const Settings& settings);
  // Stops the service when its unit is installed, so that the server's
  // program is no longer in use.
  static void Stop();
  // Disables the service and deletes the unit, the logrotate file and the
  // access log's link in the main folder. False when there was no unit.
  bool Remove(const std::string& mainFolder);

  static std::string UnitText(const Places& places, const platform::SystemAccount& account);
  static std::string LogrotateText(const std::string& logFolder, const platform::SystemAccount& account);
  // A path as one quoted word of a unit file: '\', '"' escaped, '%'
  // doubled (specifiers) and, for a command line, '$' too.
  static std::string UnitWord(const std::string& path, bool commandLine);

 private:
  bool PrepareFolders(const Settings& settings, const platform::SystemAccount& account);
  bool LinkAccessLog(const std::string& mainFolder);
  bool OpenConfiguration(const platform::SystemAccount& account);
  bool WriteFiles(const Places& places, const platform::SystemAccount& account);
  static bool EnableAndStart();

  std::string logFolder_;
  std::string configFolder_;
};
