// Test helper for child processes; what it does is chosen by the environment
// variable PLATFORM_TEST_CHILD:
//   exit:N    exits with status N
//   signal:N  ends itself with signal N
//   echo      copies standard input to standard output until the input ends
//   report    writes "fds=<open descriptors above 2> sigpipe=<dfl|ign>\n"
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void write_all(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (count <= 0) std::_Exit(3);
    done += static_cast<std::size_t>(count);
  }
}

int echo() {
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count == 0) return 0;
    if (count < 0) return 4;
    write_all(std::string(buffer, static_cast<std::size_t>(count)));
  }
}

int report() {
  std::string fds;
  for (int fd = 3; fd < 1024; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) fds += (fds.empty() ? "" : ",") + std::to_string(fd);
  }
  struct sigaction pipe_action {};
  ::sigaction(SIGPIPE, nullptr, &pipe_action);
  write_all("fds=" + fds + " sigpipe=" + (pipe_action.sa_handler == SIG_IGN ? "ign" : "dfl") + "\n");
  return 0;
}

}  // namespace

int main() {
  const char* mode = std::getenv("PLATFORM_TEST_CHILD");
  const std::string text = mode ? mode : "";
  if (text.rfind("exit:", 0) == 0) return std::atoi(text.c_str() + 5);
  if (text.rfind("signal:", 0) == 0) {
    const int number = std::atoi(text.c_str() + 7);
    ::signal(number, SIG_DFL);
    ::raise(number);
    return 5;
  }
  if (text == "echo") return echo();
  if (text == "report") return report();
  return 6;
}
