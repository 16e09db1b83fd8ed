/*
 * Returns a random libuuid UUID as 36 lowercase hyphenated characters.
 */
#include "platform/uuid.hpp"

#include <uuid/uuid.h>

namespace platform {

std::string new_uuid_v4_text() {
  uuid_t uuid;
  ::uuid_generate_random(uuid);
  char text[37];
  ::uuid_unparse_lower(uuid, text);
  return std::string(text, 36);
}

}  // namespace platform
