#pragma once

#include <filesystem>

namespace platform::testing {

// A fresh folder of its own under the system's temporary folder, removed with
// everything in it when the value ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::testing
