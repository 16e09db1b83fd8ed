// The request exchange, driven through the handler of a probe on a runner,
// with the fake generator (which records what it reads) and the real one.
#include "address.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform_testing/captured_stderr.hpp"
#include "platform_testing/processes.hpp"
#include "platform_testing/system_errors.hpp"
#include "runner_fixture.hpp"
#include "tessal_handler.hpp"

namespace tessal {
namespace {

using platform::testing::CapturedStderr;

// The generator's answer to every request: a Response with an empty
// MediaReference and no snapshot.
constexpr const char* kFixedReply =
    "0400000000000000"
    "0a020a00";
// Both fixed texts must match byte for byte, newline included, since probe() compares everything
// written to standard error during one probe.
constexpr const char* kFixedReplyLine =
    "Received response: ResponseEnvelope { result: Some(Response(Response { metadata: Some(MediaReference { uuid: "
    "\"\", state: None }), snapshot: [] })) }\n";

// Accepts only lower-case hex in 32 places, with hyphens at exactly 8, 13, 18 and 23.
bool is_version4_uuid_text(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place != (text[i] == '-')) return false;
    if (!hyphen_place && std::string("0123456789abcdef").find(text[i]) == std::string::npos) return false;
  }
  // Position 14 holds the version digit and position 19 the variant digit, whose top two bits 10
  // allow only 8, 9, a or b.
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

// Every test builds a runner, gives it a child's pipes and calls the handler's probe, so
// send_request is reached only through on_probe_request.
class ProbeTest : public testing::RunnerFixture {
 protected:
  // Gives the runner the child's pipes, as the generator-started handler does.
  void connect(Runner& runner, platform::Child& child) {
    // The transport then holds both pipe ends; the tests reset it to end the child's input before
    // waiting for the child's exit.
    runner.transport.emplace(*child.take_stdin(), *child.take_stdout());
  }

  // The line that one probe writes on standard error.
  std::string probe(Runner& runner) {
    // The capture spans only this one run, so the text holds just this probe's output.
    CapturedStderr errors;
    run(handler.on_probe_request(runner));
    return errors.text();
  }

  // The request packets the fake has read, in hex.
  std::vector<std::string> packets_read() {
    std::vector<std::string> packets;
    // The fake writes one hex line per packet it reads into the fixture's folder; a missing file
    // gives no packets.
    std::ifstream file(folder->path() / "fake_quorvin_packets");
    for (std::string line; std::getline(file, line);) packets.push_back(line);
    return packets;
  }

  // The url text of a probe packet in hex, after checking its frame and the
  // fields around it: 48 bytes, 0a 24 <36 bytes> 12 00.
  static std::string probe_url(const std::string& packet) {
    // The 96 hex digits are 48 bytes: an 8-byte little-endian length 0x28 = 40, then 0a 24 (36
    // bytes follow), the url in digits 20 to 91, and 12 00 in the last four digits.
    EXPECT_EQ(packet.size(), 96u) << packet;
    if (packet.size() != 96) return {};
    EXPECT_EQ(packet.substr(0, 20), "28000000000000000a24");
    EXPECT_EQ(packet.substr(92), "1200");
    std::string url;
    // Each pair of hex digits becomes one character, so 72 digits give the 36-character url.
    for (std::size_t i = 20; i < 92; i += 2) url += static_cast<char>(std::stoi(packet.substr(i, 2), nullptr, 16));
    return url;
  }

  TessalHandler handler;
};

TEST_F(ProbeTest, OneRequestOutAndOneReplyInGiveOneLine) {
  struct Row {
    const char* name;
    std::string plan;
    std::string line;
  };
  // The truncated plans stop after 3 of the 8 length bytes, or after 2 of the 4 body bytes
  // announced, which yields the two different UnexpectedEof forms.
  const Row rows[] = {
      {"the generator's reply", std::string("answer:") + kFixedReply, kFixedReplyLine},
      {"a reply of length 0", "answer:0000000000000000", "Received response: ResponseEnvelope { result: None }\n"},
      {"a reply that ends inside its length", "last:040000", "Error sending request. Err=IO(Kind(UnexpectedEof))\n"},
      {"a reply that ends inside its body", "last:04000000000000000a02",
       "Error sending request. Err=IO(Custom { kind: UnexpectedEof, error: \"early eof\" })\n"},
      {"a reply that is no envelope", "answer:03000000000000000a010f",
       "Error sending request. Err=IO(Custom { kind: InvalidData, error: \"failed to decode Protobuf message: "
       "ResponseEnvelope.result: invalid wire type value: 7\" })\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removed first so that packets_read sees only the packets of this row.
    std::filesystem::remove(folder->path() / "fake_quorvin_packets");
    Runner runner = make_runner("./target/none/quorvin");
    platform::Child child = spawn_fake(row.plan);
    connect(runner, child);

    EXPECT_EQ(probe(runner), row.line);
    // The transport stays in place whatever the outcome, undecodable replies and failed transfers
    // included.
    EXPECT_TRUE(runner.transport);
    const auto packets = packets_read();
    // The request goes out whole even when the reply then fails, so each row leaves exactly one
    // packet.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(is_version4_uuid_text(probe_url(packets[0]))) << packets[0];

    // Dropping the transport ends the fake's input, after which the fake is expected to exit with
    // status 0.
    runner.transport.reset();
    EXPECT_EQ(wait_exit(child.pid()), 0);
  }
}

TEST_F(ProbeTest, EachProbeHasAUuidOfItsOwn) {
  Runner runner = make_runner("./target/none/quorvin");
  platform::Child child = spawn_fake(std::string("answer:") + kFixedReply);
  connect(runner, child);

  // Both probes use the same runner and child, so the two urls may differ only through
  // probe_request itself.
  EXPECT_EQ(probe(runner) + probe(runner), std::string(kFixedReplyLine) + kFixedReplyLine);
  const auto packets = packets_read();
  ASSERT_EQ(packets.size(), 2u);
  const std::string first = probe_url(packets[0]);
  const std::string second = probe_url(packets[1]);
  EXPECT_TRUE(is_version4_uuid_text(first)) << first;
  EXPECT_TRUE(is_version4_uuid_text(second)) << second;
  EXPECT_NE(first, second);
}

TEST_F(ProbeTest, EndedGeneratorFailsEveryProbeWithABrokenPipeAndKeepsItsTransport) {
  const std::string broken_pipe_line = "Error sending request. Err=IO(" + platform::testing::broken_pipe().form + ")\n";
  struct Row {
    const char* name;
    std::function<platform::Child()> start;
    // Ends it; false when it did not end.
    std::function<bool(int pid)> end;
  };
  // Each row ends the child before any probe is made, so the request write meets a pipe with no
  // reader.
  const Row rows[] = {
      {"a fake that exits", [this] { return spawn_fake("exit0"); },
       [this](int pid) { return wait_exit(pid).has_value(); }},
      {"the real generator, stopped", [this] { return spawn(QUORVIN_PATH); },
       [](int pid) {
         platform::testing::end_process(pid);
         return true;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Runner runner = make_runner("./target/none/quorvin");
    platform::Child child = row.start();
    connect(runner, child);
    ASSERT_TRUE(row.end(child.pid()));
    // The second round shows that a failed probe leaves the transport usable enough to fail the
    // same way again.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(probe(runner), broken_pipe_line);
      EXPECT_TRUE(runner.transport);
    }
  }
}

TEST_F(ProbeTest, RealGeneratorAnswersWithItsFixedReply) {
  Runner runner = make_runner("./target/none/quorvin");
  platform::Child child = spawn(QUORVIN_PATH);
  connect(runner, child);

  EXPECT_EQ(probe(runner), kFixedReplyLine);
  EXPECT_EQ(probe(runner), kFixedReplyLine);
  runner.transport.reset();
  // Status 1 is expected here, unlike the fakes' 0, once the reset has ended the generator's
  // input.
  EXPECT_EQ(wait_exit(child.pid()), 1) << "ended by its input's end";
}

}  // namespace
}  // namespace tessal
