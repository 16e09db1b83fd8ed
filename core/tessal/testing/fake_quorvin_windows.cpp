// Stands in for the generator in the manager's tests on Windows. Each run
// appends its process id as a line to ./fake_quorvin_runs in its working
// directory, then behaves as the entry of the comma-separated
// FAKE_QUORVIN_PLAN for this run (counting from the first line of that file;
// the last entry repeats):
//   exit0, exit1  exits with that code at once
//   ctrl-c-exit   exits at once with STATUS_CONTROL_C_EXIT, as a Ctrl-C ends
//                 a program
//   stdin         reads its standard input until the input ends, exits 0
//   hold          waits until the file ./release exists, exits 0
//   interrupted   takes Ctrl-C as handled, appends "interrupted" to
//                 ./fake_quorvin_events on each, and once ./release exists
//                 exits with STATUS_CONTROL_C_EXIT
//   outlive       takes Ctrl-C as `interrupted` does, reads its input until
//                 it ends, appends "input ended" and exits 0
// It writes nothing on standard output or standard error.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fake_plan.hpp"

namespace {

constexpr int kFailure = 70;

void record_event(const char* event) { std::ofstream("fake_quorvin_events", std::ios::app) << event << '\n'; }

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  record_event("interrupted");
  return TRUE;
}

void wait_for_release() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists("release")) {
    if (std::chrono::steady_clock::now() > deadline) std::_Exit(kFailure);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int read_input_to_end() {
  char buffer[256];
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr)) {
      return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : kFailure;
    }
    if (count == 0) return 0;
  }
}

}  // namespace

int main() {
  // In place before the run is recorded, so that a test that has seen the
  // record can send Ctrl-C at once.
  const std::string behaviour = tessal::testing::planned_behaviour();
  if (behaviour == "interrupted" || behaviour == "outlive") ::SetConsoleCtrlHandler(&on_console_event, TRUE);
  tessal::testing::record_run(::GetCurrentProcessId());

  if (behaviour == "exit0") return 0;
  if (behaviour == "exit1") return 1;
  if (behaviour == "ctrl-c-exit") ::ExitProcess(STATUS_CONTROL_C_EXIT);
  if (behaviour == "stdin") return read_input_to_end();
  if (behaviour == "hold") {
    wait_for_release();
    return 0;
  }
  if (behaviour == "interrupted") {
    wait_for_release();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  if (behaviour == "outlive") {
    const int code = read_input_to_end();
    record_event("input ended");
    return code;
  }
  return kFailure;
}
