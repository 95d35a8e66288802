// The installation dialog "Docuvelle Server Installation": the main
// folder, the data folder and the port, asked on the terminal in the
// dialog's order. OK's checks run on the answers; a refusal asks again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CInstallDlg {
 public:
  enum Result { IDOK = 1, IDCANCEL = 2 };

  static constexpr char kDefaultMainFolder[] = "/opt/Tarnwick Software/Docuvelle";

  CInstallDlg();

  // Shows the dialog with the members as the fields' values; on OK the
  // members hold the checked entries.
  Result DoModal();

  // What pressing OK does with the field texts: false (the dialog stays
  // open, the reason shown) or true with the members set.
  enum class OkCheck { kAccepted, kBadPort, kRefused };
  OkCheck OnOK(const std::string& mainText, const std::string& dataText, const std::string& portText);

  std::string dataFolder;
  std::string mainFolder;
  std::uint32_t port = 80;

 private:
  static std::optional<std::uint32_t> ParsePort(const std::string& text);
};
