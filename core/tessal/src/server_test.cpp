/*
 * Checks that the debug forms of PipeError and CreateListenerError wrap their cause exactly once,
 * and that socket_name turns a prefix holding a NUL byte into a PipeError.
 */
#include "server.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform_testing/debug.hpp"
#include "platform_testing/system_errors.hpp"

namespace tessal {
namespace {

using platform::testing::debug;

TEST(ServerErrors, DebugFormsWrapTheCauseOnce) {
  const platform::testing::SystemError taken = platform::testing::endpoint_taken();
  const platform::IoError in_use = platform::IoError::from_os(taken.code);
  const platform::IoError invalid = platform::IoError::from_kind(platform::IoErrorKind::InvalidInput, "nul");
  const PipeError pipe{PipeError::IOError{invalid}};
  EXPECT_EQ(debug(pipe), "IOError(Custom { kind: InvalidInput, error: \"nul\" })");
  EXPECT_EQ(debug(CreateListenerError{CreateListenerError::Pipe{pipe}}),
            "Pipe(IOError(Custom { kind: InvalidInput, error: \"nul\" }))");
  // The in-use form depends on the system, so it comes from endpoint_taken rather than being
  // written out.
  EXPECT_EQ(debug(CreateListenerError{CreateListenerError::IO{in_use}}), "IO(" + taken.form + ")");
}

TEST(SocketName, NameTextThatCannotBeAnAddressIsAPipeError) {
  // The explicit length 7 keeps the embedded NUL; without it the string would end at that byte.
  const auto name = socket_name(std::string("tes\0sal", 7));
  ASSERT_FALSE(name);
  EXPECT_EQ(debug(name.error()), "IOError(Custom { kind: InvalidInput, error: \"name contains a NUL byte\" })");
}

}  // namespace
}  // namespace tessal
