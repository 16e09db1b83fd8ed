/*
 * True when ntdll.dll is loaded and exports wine_get_version; false when either lookup fails.
 */
#include <windows.h>

#include "platform_testing/wine.hpp"

namespace platform::testing {

bool running_under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace platform::testing
