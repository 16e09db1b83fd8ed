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
//   answer:HEX    for each request packet until its input ends: appends the
//                 packet in hex as a line to ./fake_quorvin_packets, then
//                 writes the bytes HEX on standard output; exits 0
//   last:HEX      does so for one request, then exits 0
// It writes nothing on standard error, nor on standard output but HEX.
#include <windows.h>

#include <fstream>
#include <string>

#include "fake_exchange.hpp"
#include "fake_plan.hpp"

namespace {

using tessal::testing::kFakeFailure;
using tessal::testing::read_input_to_end;
using tessal::testing::wait_for_release;

void record_event(const char* event) { std::ofstream("fake_quorvin_events", std::ios::app) << event << '\n'; }

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  record_event("interrupted");
  return TRUE;
}

}  // namespace

namespace tessal::testing {

long read_input(char* buffer, std::size_t size) {
  DWORD count = 0;
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, static_cast<DWORD>(size), &count, nullptr)) {
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(count);
}

bool write_output(const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
         written == bytes.size();
}

}  // namespace tessal::testing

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
  if (behaviour.starts_with("answer:")) return tessal::testing::answer(behaviour.substr(7), false);
  if (behaviour.starts_with("last:")) return tessal::testing::answer(behaviour.substr(5), true);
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
  return kFakeFailure;
}
