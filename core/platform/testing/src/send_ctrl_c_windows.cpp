// Test helper: sends Ctrl-C to the console of the process whose id is its
// argument, as the console's own key would. A process of its own, since a
// process that joins a console receives that console's Ctrl-C too. Exits 0
// once sent, 1 when it could not be.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const DWORD target = std::strtoul(argv[1], nullptr, 10);
  ::FreeConsole();
  if (!::AttachConsole(target)) return 1;
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 1;
}
