/*
 * Prints a JoinError: a cancelled task as its id alone, any other reason as Panic with the id and
 * the message, escaped and quoted by write_debug_string.
 */
#include "platform/task_set.hpp"

#include <ostream>

#include "platform/debug_string.hpp"

namespace platform {

std::ostream& operator<<(std::ostream& out, const JoinError& error) {
  if (error.reason() == JoinError::Reason::Cancelled) {
    return out << "JoinError::Cancelled(Id(" << error.id() << "))";
  }
  out << "JoinError::Panic(Id(" << error.id() << "), ";
  write_debug_string(out, error.what());
  return out << ")";
}

}  // namespace platform
