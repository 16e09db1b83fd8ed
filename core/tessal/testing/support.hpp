#pragma once

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace tessal::testing {

// A new empty folder under the system's temporary folder, removed with all
// it holds when the object ends.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes `folder` the working directory until the object ends.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& folder);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Collects what the program writes to std::cerr until the object ends.
class CapturedErrors {
 public:
  CapturedErrors() : previous_(std::cerr.rdbuf(buffer_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(previous_); }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  [[nodiscard]] std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* previous_;
};

// Puts the fake generator at <folder>/target/<place>/quorvin.
void install_fake_quorvin(const std::filesystem::path& folder, const std::string& place);

// Puts a copy of the real generator, with its library and resource folder,
// at <folder>/target/debug, as a build of a fresh checkout has it.
void install_real_quorvin(const std::filesystem::path& folder);

// Writes `text` to <folder>/target/<place>/quorvin with the given mode bits.
void install_file_as_quorvin(const std::filesystem::path& folder, const std::string& place, const std::string& text,
                             std::filesystem::perms permissions);

}  // namespace tessal::testing
