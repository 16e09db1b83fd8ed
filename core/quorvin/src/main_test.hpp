#pragma once

// What the tests of the real generator, started on real pipes, share.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io_error.hpp"
#include "platform_testing/child_process.hpp"
#include "platform_testing/debug.hpp"
#include "platform_testing/system_errors.hpp"
#include "platform_testing/temp_dir.hpp"

namespace quorvin::testing {

namespace fs = std::filesystem;
using platform::testing::ChildProcess;
using platform::testing::debug;
using platform::testing::TempDir;

inline const fs::path kQuorvin = QUORVIN_PATH;
inline const fs::path kKpapi = KPAPI_PATH;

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

inline const Bytes kReply = {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02, 0x0a, 0x00};

inline Bytes packet(const Bytes& body) {
  Bytes bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(std::uint64_t{body.size()} >> (8 * i)));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

inline Bytes probe_body() {
  Bytes body = {0x0a, 36};
  body.insert(body.end(), kProbeUrl, kProbeUrl + 36);
  body.push_back(0x12);
  body.push_back(0x00);
  return body;
}

// The envelope whose result is an Error carrying `message`.
inline Bytes error_reply(const std::string& message) {
  Bytes error = {0x0a, static_cast<std::uint8_t>(message.size())};
  error.insert(error.end(), message.begin(), message.end());
  Bytes envelope = {0x12, static_cast<std::uint8_t>(error.size())};
  envelope.insert(envelope.end(), error.begin(), error.end());
  return packet(envelope);
}

inline std::string resource_line(const fs::path& path) {
  std::ostringstream line;
  line << "[quorvin] Resource Path: " << path;
  return line.str();
}

inline ChildProcess start(const fs::path& program, const std::vector<std::string>& arguments = {}) {
  return ChildProcess::start(program.string(), arguments);
}

inline std::vector<std::string> first_lines(ChildProcess& child, std::size_t count) {
  std::vector<std::string> lines;
  while (lines.size() < count) {
    auto line = child.read_stderr_line();
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  return lines;
}

#if defined(_WIN32)
// The system's canonical form of a path: the extended-length one.
inline fs::path canonical_form(const fs::path& path) { return L"\\\\?\\" + fs::canonical(path).native(); }
#else
inline fs::path canonical_form(const fs::path& path) { return fs::canonical(path); }
#endif

// The exit line after a reply that nobody reads.
inline std::string broken_pipe_exit_line() { return "Error: IO(" + platform::testing::broken_pipe().form + ")"; }

// Copies of the generator, arranged in a folder of their own.
struct Arranged {
  TempDir dir;
  fs::path program = dir.path() / kQuorvin.filename();
  // The folder in the form the generator reports.
  fs::path root = canonical_form(dir.path());

  explicit Arranged(bool with_library = true) {
    fs::copy_file(kQuorvin, program);
    if (with_library) fs::copy_file(kKpapi, dir.path() / kKpapi.filename());
  }
};

// The start-up lines of the generator in the build folder.
inline std::vector<std::string> build_folder_start_up() {
  return {kStarted, resource_line(canonical_form(kQuorvin.parent_path() / "GLSL")), kConstructorLine};
}

}  // namespace quorvin::testing
