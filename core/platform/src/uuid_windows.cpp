#include "platform/uuid.hpp"

#include <windows.h>
#include <rpc.h>

#include <cstdio>

namespace platform {

std::string new_uuid_v4_text() {
  UUID uuid;
  // Random, as version 4 is; the system falls back to a local-only UUID, of
  // the same form, only when it has no randomness to give.
  (void)::UuidCreate(&uuid);
  char text[37];
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", uuid.Data1, uuid.Data2,
                uuid.Data3, uuid.Data4[0], uuid.Data4[1], uuid.Data4[2], uuid.Data4[3], uuid.Data4[4], uuid.Data4[5],
                uuid.Data4[6], uuid.Data4[7]);
  return std::string(text, 36);
}

}  // namespace platform
