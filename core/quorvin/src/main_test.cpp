// The real generator, started on real pipes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_testing/child_process.hpp"
#include "platform_testing/temp_dir.hpp"

namespace quorvin {
namespace {

namespace fs = std::filesystem;
using platform::testing::ChildProcess;
using platform::testing::TempDir;

const fs::path kQuorvin = QUORVIN_PATH;
const fs::path kKpapi = KPAPI_PATH;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kStarted = "[quorvin] Started....";
constexpr const char* kConstructorLine = "ThumbnailRenderer constructor called";
constexpr const char* kDestructorLine = "ThumbnailRenderer destructor called";
constexpr const char* kWaiting = "[quorvin] Waiting for a request....";
constexpr const char* kHandling = "[quorvin] Handling request: ";
constexpr const char* kInvalid = "[quorvin] Invalid request: ";
constexpr const char* kDefaultTransformation =
    "Some(Transformation { effects: [], position: 0.0, rotation: 0.0, insets_top: 0.0, insets_left: 0.0, "
    "insets_right: 0.0, insets_bottom: 0.0, flip_mode: 0 })";
// The manager's probe: a UUID text as url and the default transformation.
constexpr const char* kProbeUrl = "0b7c0e3e-51a4-4c1e-9d6a-2f3b8c1d4e5f";

const Bytes kReply = {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02, 0x0a, 0x00};

Bytes packet(const Bytes& body) {
  Bytes bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(std::uint64_t{body.size()} >> (8 * i)));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Bytes probe_body() {
  Bytes body = {0x0a, 36};
  body.insert(body.end(), kProbeUrl, kProbeUrl + 36);
  body.push_back(0x12);
  body.push_back(0x00);
  return body;
}

// The envelope whose result is an Error carrying `message`.
Bytes error_reply(const std::string& message) {
  Bytes error = {0x0a, static_cast<std::uint8_t>(message.size())};
  error.insert(error.end(), message.begin(), message.end());
  Bytes envelope = {0x12, static_cast<std::uint8_t>(error.size())};
  envelope.insert(envelope.end(), error.begin(), error.end());
  return packet(envelope);
}

std::string resource_line(const fs::path& path) {
  std::ostringstream line;
  line << "[quorvin] Resource Path: " << path;
  return line.str();
}

ChildProcess start(const fs::path& program, const std::vector<std::string>& arguments = {}) {
  return ChildProcess::start(program.string(), arguments);
}

std::vector<std::string> first_lines(ChildProcess& child, std::size_t count) {
  std::vector<std::string> lines;
  while (lines.size() < count) {
    auto line = child.read_stderr_line();
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  return lines;
}

// Copies of the generator, arranged in a folder of their own.
struct Arranged {
  TempDir dir;
  fs::path program = dir.path() / "quorvin";
  fs::path root = fs::canonical(dir.path());

  explicit Arranged(bool with_library = true) {
    fs::copy_file(kQuorvin, program);
    if (with_library) fs::copy_file(kKpapi, dir.path() / kKpapi.filename());
  }
};

// The start-up lines of the generator in the build folder.
std::vector<std::string> build_folder_start_up() {
  return {kStarted, resource_line(fs::canonical(kQuorvin.parent_path() / "GLSL")), kConstructorLine};
}

TEST(QuorvinStartUp, AnnouncesItselfResolvesGlslBesideItAndBuildsTheRenderer) {
  const std::vector<std::vector<std::string>> argument_sets = {{}, {"--help", "GLSL"}};
  for (const auto& arguments : argument_sets) {
    SCOPED_TRACE(arguments.size());
    auto child = start(kQuorvin, arguments);
    EXPECT_EQ(first_lines(child, 3), build_folder_start_up());
  }
}

TEST(QuorvinStartUp, ResourcePathIsWhateverExistsUnderGlslCanonical) {
  struct Row {
    const char* name;
    void (*arrange)(const fs::path& root);
    const char* expected;  // relative to the folder
  };
  const Row rows[] = {
      {"a file", [](const fs::path& root) { std::ofstream(root / "GLSL") << "not a folder"; }, "GLSL"},
      {"a link to a folder",
       [](const fs::path& root) {
         fs::create_directories(root / "shaders" / "v1");
         fs::create_directory_symlink(root / "shaders" / "v1", root / "GLSL");
       },
       "shaders/v1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Arranged arranged;
    row.arrange(arranged.root);
    auto child = start(arranged.program);
    EXPECT_EQ(first_lines(child, 3),
              (std::vector<std::string>{kStarted, resource_line(arranged.root / row.expected), kConstructorLine}));
  }
}

TEST(QuorvinStartUp, WithoutGlslEndsAtOnceWithoutARenderer) {
  Arranged arranged;
  auto child = start(arranged.program);
  EXPECT_EQ(child.read_stderr_lines(),
            (std::vector<std::string>{
                kStarted, "Error: IO(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })"}));
  EXPECT_EQ(child.wait(), 1);
  EXPECT_FALSE(fs::exists(arranged.root / "GLSL"));
}

TEST(QuorvinStartUp, WithoutTheLibraryDoesNotStart) {
  Arranged arranged(/*with_library=*/false);
  fs::create_directory(arranged.root / "GLSL");
  auto child = start(arranged.program);
  const auto lines = child.read_stderr_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("libkpapi.so"), std::string::npos) << lines[0];
  for (const auto& line : lines) EXPECT_EQ(line.find("[quorvin]"), std::string::npos) << line;
  const auto code = child.wait();
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_NE(*code, 1);
}

// A generator started from the build folder, past its start-up lines.
ChildProcess started_generator() {
  auto child = start(kQuorvin);
  EXPECT_EQ(first_lines(child, 3), build_folder_start_up());
  return child;
}

TEST(QuorvinRequests, EveryRequestGetsTheFixedReplyInOrder) {
  auto child = started_generator();
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  // The probe and an empty packet, one at a time.
  ASSERT_TRUE(child.write_stdin(packet(probe_body())));
  EXPECT_EQ(child.read_stderr_line(),
            std::string(kHandling) + "Request { url: \"" + kProbeUrl + "\", transformation: " +
                kDefaultTransformation + " }");
  EXPECT_EQ(child.read_stdout(kReply.size()), kReply);
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  ASSERT_TRUE(child.write_stdin(packet({})));
  EXPECT_EQ(child.read_stderr_line(), std::string(kHandling) + "Request { url: \"\", transformation: None }");
  EXPECT_EQ(child.read_stdout(kReply.size()), kReply);
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  // Three written back to back, in one write, before any reply is read.
  ASSERT_TRUE(child.write_stdin(concat({packet({}), packet(probe_body()), packet({0x12, 0x00})})));
  EXPECT_EQ(child.read_stdout(3 * kReply.size()), concat({kReply, kReply, kReply}));
  const auto lines = first_lines(child, 6);
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].rfind(kHandling, 0), 0u) << lines[i];
    EXPECT_EQ(lines[i + 1], kWaiting);
  }

  // Standard output held the replies and nothing else.
  child.close_stdin();
  EXPECT_EQ(child.read_stderr_lines(), (std::vector<std::string>{kDestructorLine, "Error: IO(Kind(UnexpectedEof))"}));
  EXPECT_EQ(child.read_stdout_to_end(), Bytes{});
  EXPECT_EQ(child.wait(), 1);
}

TEST(QuorvinRequests, AnUndecodableRequestIsAnsweredWithAnErrorAndTheLoopGoesOn) {
  auto child = started_generator();
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  // The url sent as a varint.
  ASSERT_TRUE(child.write_stdin(concat({packet({0x08, 0x01}), packet(probe_body())})));
  const auto invalid = child.read_stderr_line();
  ASSERT_TRUE(invalid);
  ASSERT_EQ(invalid->rfind(kInvalid, 0), 0u) << *invalid;
  const std::string message = invalid->substr(std::string(kInvalid).size());
  EXPECT_EQ(message.rfind("failed to decode Protobuf message: ", 0), 0u) << message;
  EXPECT_NE(message.find("invalid wire type: Varint (expected LengthDelimited)"), std::string::npos) << message;
  const auto reply = error_reply(message);
  EXPECT_EQ(child.read_stdout(reply.size() + kReply.size()), concat({reply, kReply}));

  EXPECT_EQ(child.read_stderr_line(), kWaiting);
  const auto handled = child.read_stderr_line();
  ASSERT_TRUE(handled);
  EXPECT_EQ(handled->rfind(kHandling, 0), 0u) << *handled;
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  child.close_stdin();
  EXPECT_EQ(child.read_stdout_to_end(), Bytes{});
  EXPECT_EQ(child.wait(), 1);
}

TEST(QuorvinRequests, AFailedTransferEndsTheGenerator) {
  struct Row {
    const char* name;
    Bytes input;         // written, then standard input is closed
    bool close_stdout;   // before anything is written
    std::string error;   // the exit line, or its start when `prefix`
    bool prefix;
  };
  const Row rows[] = {
      {"closed before a packet", {}, false, "Error: IO(Kind(UnexpectedEof))", false},
      {"closed inside the length", {0x04, 0, 0}, false, "Error: IO(Kind(UnexpectedEof))", false},
      {"closed inside the body", {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02}, false,
       "Error: IO(Custom { kind: UnexpectedEof, error: \"early eof\" })", false},
      {"length above the limit", {0, 0, 0, 0, 0, 0x01, 0, 0}, false, "Error: IO(", true},
      {"reply not taken", packet({}), true,
       "Error: IO(Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" })", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto child = started_generator();
    EXPECT_EQ(child.read_stderr_line(), kWaiting);
    if (row.close_stdout) child.close_stdout();
    ASSERT_TRUE(child.write_stdin(row.input));
    child.close_stdin();
    auto lines = child.read_stderr_lines();
    if (!lines.empty() && lines[0].rfind(kHandling, 0) == 0) lines.erase(lines.begin());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kDestructorLine);
    if (row.prefix) {
      EXPECT_EQ(lines[1].rfind(row.error, 0), 0u) << lines[1];
    } else {
      EXPECT_EQ(lines[1], row.error);
    }
    if (!row.close_stdout) {
      EXPECT_EQ(child.read_stdout_to_end(), Bytes{});
    }
    EXPECT_EQ(child.wait(), 1);
  }
}

}  // namespace
}  // namespace quorvin
