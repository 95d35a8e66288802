#include <string>
#include <vector>

#include "server/shell/CServerApp.h"

int main(int argc, char** argv) {
  CServerApp app;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!app.InitInstance(args)) return 1;
  return app.Run();
}
