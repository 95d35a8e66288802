/*
 * Runs the installation dialog as a prompt loop on the terminal. DoModal asks for the main folder,
 * the data folder and the port, then OnOK checks the answers and stores them in the public
 * members. A bad port asks again for the port alone, and an empty folder asks again for all three.
 * A field that returns no answer ends the dialog with IDCANCEL.
 */
#include "setup/CInstallDlg.h"

#include <cctype>

#include "platform/AsciiText.h"
#include "platform/Terminal.h"
#include "setup/FrameworkBox.h"

namespace {

constexpr char kCaption[] = "Docuvelle Server Installation";

// Only one trailing slash goes: "/srv/a//" becomes "/srv/a/".
void RemoveTrailingSeparator(std::string& folder) {
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
}

}  // namespace

CInstallDlg::CInstallDlg() : dataFolder(std::string(kDefaultMainFolder) + "/data"), mainFolder(kDefaultMainFolder) {}

// After trimming, only decimal digits are accepted, so a sign or an inner space fails, while "0"
// passes. The 64-bit sum is checked after each digit: "4294967296" is one past UINT32_MAX and
// gives nullopt.
std::optional<std::uint32_t> CInstallDlg::ParsePort(const std::string& text) {
  std::string digits = platform::Trimmed(text);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

CInstallDlg::OkCheck CInstallDlg::OnOK(const std::string& mainText, const std::string& dataText,
                                       const std::string& portText) {
  std::optional<std::uint32_t> number = ParsePort(portText);
  if (!number) {
    ShowNotice("Please enter a positive integer.");
    return OkCheck::kBadPort;
  }
  std::string main = platform::Trimmed(mainText);
  std::string data = platform::Trimmed(dataText);
  // The members take the trimmed texts before the emptiness checks. A folder refusal therefore
  // leaves them holding what was entered, while a bad port returns earlier and leaves all three
  // unchanged.
  mainFolder = main;
  dataFolder = data;
  port = *number;
  // The data field is checked first, so when both folders are empty only the data message shows.
  if (data.empty()) {
    ShowNotice("data directory field is empty");
    return OkCheck::kRefused;
  }
  if (main.empty()) {
    ShowNotice("main directory field is empty");
    return OkCheck::kRefused;
  }
  RemoveTrailingSeparator(mainFolder);
  RemoveTrailingSeparator(dataFolder);
  return OkCheck::kAccepted;
}

CInstallDlg::Result CInstallDlg::DoModal() {
  platform::Terminal& terminal = platform::Terminal::Active();
  terminal.Message(kCaption);
  // The fields open with the members' values and keep what was typed
  // while the dialog stays open.
  std::string mainText = mainFolder;
  std::string dataText = dataFolder;
  // The port field opens with the current number written in decimal.
  std::string portText = std::to_string(port);
  bool askFolders = true;
  for (;;) {
    if (askFolders) {
      std::optional<std::string> main = terminal.Field("Install to directory:", mainText);
      if (!main) return IDCANCEL;
      mainText = *main;
      std::optional<std::string> data = terminal.Field("Data Directory:", dataText);
      if (!data) return IDCANCEL;
      dataText = *data;
    }
    std::optional<std::string> portAnswer = terminal.Field("TCP/IP Port:", portText);
    if (!portAnswer) return IDCANCEL;
    portText = *portAnswer;
    switch (OnOK(mainText, dataText, portText)) {
      case OkCheck::kAccepted: return IDOK;
      case OkCheck::kBadPort: askFolders = false; break;  // the focus goes back to the port field
      case OkCheck::kRefused: askFolders = true; break;
    }
  }
}
