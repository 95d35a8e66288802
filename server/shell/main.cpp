#include <string>
#include <vector>

#include "server/search/ConversionChild.h"
#include "server/shell/CServerApp.h"

int main(int argc, char** argv) {
  // The server runs each document conversion as a child of its own program.
  if (argc > 1 && std::string(argv[1]) == kConvertSwitch) {
    return RunConversionChild(std::vector<std::string>(argv + 2, argv + argc));
  }
  CServerApp app;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!app.InitInstance(args)) return 1;
  return app.Run();
}
