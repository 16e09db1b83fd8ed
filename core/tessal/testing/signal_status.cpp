/*
 * Tells whether a process handles a signal by reading its caught-signal mask from Linux /proc.
 */
#include "signal_status.hpp"

#include <cstdint>
#include <fstream>
#include <string>

namespace tessal::testing {

bool catches_signal(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const std::uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
    // SigCgt is hex with bit n-1 standing for signal n, so SIGINT (2) is bit 1.
    return (mask >> (signal_number - 1)) & 1;
  }
  return false;
}

}  // namespace tessal::testing
