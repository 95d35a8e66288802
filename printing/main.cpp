// The CUPS backend "docuvelle": installed as /usr/lib/cups/backend/docuvelle,
// it files the jobs of queues whose device URI is docuvelle://host:port.
#include "printing/PrintBackend.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return printing::ExitCode(printing::PrintBackend::Run(args));
}
