// The manager's two costs against baselines measured in the same run, printed
// as ratios (the machine is noisy: nothing is asserted):
//   - requests per second that the request exchange gets through the real
//     generator over its pipes, against the same exchange with a child that
//     only answers each packet with the generator's fixed reply;
//   - the time from a generator's crash to the next generator's first line
//     through a real tessal, against starting the same generator bare and
//     waiting for its first line.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "address.hpp"
#include "manager.hpp"
#include "platform/block_on.hpp"
#include "platform/process.hpp"
#include "platform/runtime.hpp"
#include "platform_testing/child.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRequests = 20'000;
constexpr int kExchangeRounds = 5;
constexpr int kRestarts = 31;
constexpr const char* kStarted = "[quorvin] Started....\n";
constexpr const char* kWaiting = "[quorvin] Waiting for a request....\n";

[[noreturn]] void die(const std::string& what) {
  std::cerr << "exchange_bench: " << what << '\n';
  std::exit(1);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Starts `program` as the manager starts its generator, with standard error
// on /dev/null instead of ours.
platform::Child spawn_quiet(platform::Runtime& runtime, const fs::path& program) {
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) die("cannot redirect standard error");
  auto child = platform::Child::spawn(runtime, program);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(null);
  if (!child) die("cannot start " + program.string());
  return std::move(*child);
}

// Requests per second through send_request with `program` as the generator.
double requests_per_second(platform::Runtime& runtime, const fs::path& program) {
  platform::Child child = spawn_quiet(runtime, program);
  double rate = 0;
  {
    tessal::Transport transport(*child.take_stdin(), *child.take_stdout());
    auto exchanges = [&]() -> asio::awaitable<double> {
      const auto start = Clock::now();
      for (int i = 0; i < kRequests; ++i) {
        media::common::Request request = tessal::probe_request();
        auto reply = co_await tessal::send_request(transport, std::move(request));
        if (!reply) die("an exchange failed");
      }
      co_return kRequests / seconds_since(start);
    };
    rate = platform::block_on(runtime.io(), exchanges());
  }
  // Its input has ended with the transport, and so has the child.
  (void)platform::block_on(runtime.io(), child.wait());
  return rate;
}

// A program started with pipes on its standard streams; killed and reaped
// when the object ends.
struct Started {
  explicit Started(const fs::path& program) {
    auto in = platform::testing::make_pipe();
    auto out = platform::testing::make_pipe();
    auto err = platform::testing::make_pipe();
    pid = platform::testing::spawn(program.string(), {}, in.read.get(), out.write.get(), err.write.get());
    input = std::move(in.write);
    output = std::move(out.read);
    errors = std::move(err.read);
  }
  ~Started() {
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  // Reads standard error up to the line `line`.
  void skip_to(const std::string& line) const {
    for (;;) {
      const std::string got = platform::testing::read_line(errors.get());
      if (got.empty()) die("standard error ended before " + line);
      if (got == line) return;
    }
  }

  pid_t pid;
  platform::UniqueFd input;
  platform::UniqueFd output;
  platform::UniqueFd errors;
};

double bare_start(const fs::path& quorvin) {
  const auto start = Clock::now();
  Started generator(quorvin);
  const std::string line = platform::testing::read_line(generator.errors.get());
  const double elapsed = seconds_since(start);
  if (line != kStarted) die("a bare generator began with " + line);
  return elapsed;
}

// The generator that `manager` runs now.
pid_t generator_of(pid_t manager) {
  std::vector<pid_t> children;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(manager) + "/task")) {
    std::ifstream file(task.path() / "children");
    for (pid_t child; file >> child;) children.push_back(child);
  }
  if (children.size() != 1) die("the manager has " + std::to_string(children.size()) + " children");
  return children.front();
}

// A folder in which ./target/release/quorvin is the generator.
fs::path folder_with(const fs::path& quorvin) {
  std::string pattern = (fs::temp_directory_path() / "exchange_bench_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) die("mkdtemp failed");
  const fs::path folder = pattern;
  fs::create_directories(folder / "target/release");
  fs::create_symlink(quorvin, folder / "target/release/quorvin");
  return folder;
}

// The answering child is the baseline; the child that answers through the
// standard streams shows how much of the gap is theirs.
void report_exchange(const fs::path& quorvin, const fs::path& echo, const fs::path& stream_echo) {
  auto runtime = platform::Runtime::create();
  if (!runtime) die("no run time");
  double generator = 0;
  double baseline = 0;
  double streams = 0;
  // Rounds alternate, so that a busy spell of the machine hits all alike.
  for (int round = 0; round < kExchangeRounds; ++round) {
    generator = std::max(generator, requests_per_second(**runtime, quorvin));
    baseline = std::max(baseline, requests_per_second(**runtime, echo));
    streams = std::max(streams, requests_per_second(**runtime, stream_echo));
  }
  std::cout << "exchange: " << kRequests << " requests, best of " << kExchangeRounds << " rounds: quorvin " << generator
            << "/s, answering child " << baseline << "/s, ratio " << generator / baseline << " (target >= 0.8)\n"
            << "  the same child on the standard streams: " << streams << "/s, " << streams / baseline
            << "x the answering child; quorvin " << generator / streams << "x it\n";
}

void report_restart(const fs::path& tessal, const fs::path& quorvin) {
  const fs::path folder = folder_with(quorvin);
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  std::vector<double> restarts;
  std::vector<double> bare;
  {
    Started manager(tessal);
    fs::current_path(here);
    manager.skip_to(kWaiting);
    for (int i = 0; i < kRestarts; ++i) {
      bare.push_back(bare_start(quorvin));
      const pid_t generator = generator_of(manager.pid);
      const auto start = Clock::now();
      ::kill(generator, SIGKILL);
      manager.skip_to(kStarted);
      restarts.push_back(seconds_since(start));
      manager.skip_to(kWaiting);
    }
    // Ctrl-C, then the generator's end: the manager ends as it should.
    ::kill(manager.pid, SIGINT);
    ::kill(generator_of(manager.pid), SIGKILL);
    manager.skip_to("\n");
    manager.skip_to("Terminating...\n");
  }
  fs::remove_all(folder);
  const double through = median(restarts);
  const double alone = median(bare);
  std::cout << "restart: crash to the next generator's first line " << through * 1e3
            << " ms, a bare start to its first line " << alone * 1e3 << " ms (medians of " << kRestarts << "), ratio "
            << through / alone << " (target <= 1.3)\n";
}

}  // namespace

int main() {
  const fs::path quorvin = QUORVIN_PATH;
  report_exchange(quorvin, REPLY_ECHO_PATH, STREAM_ECHO_PATH);
  report_restart(TESSAL_PATH, quorvin);
  return 0;
}
