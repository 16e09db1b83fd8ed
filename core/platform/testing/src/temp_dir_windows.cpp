/*
 * Makes a fresh directory under the system temporary folder for a test and removes it, with its
 * contents, on destruction, ignoring removal errors. Names join the process id, the tick count and
 * the attempt number. Only a name clash retries, at most 1000 times; any other failure throws.
 */
#include "platform_testing/temp_dir.hpp"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace platform::testing {

TempDir::TempDir() {
  const auto base = std::filesystem::temp_directory_path();
  const std::wstring stem = L"tq-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const auto candidate = base / (stem + std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt));
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform::testing
