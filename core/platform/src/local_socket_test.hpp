/*
 * Helpers that the local socket tests share. They provide names unique to each process, a client
 * connection checked with gtest, a bind that throws on failure, and a blocking single accept.
 */
#pragma once

// What the local socket tests share on every system.

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "platform/block_on.hpp"
#include "platform/local_socket.hpp"
#include "platform_testing/debug.hpp"
#include "platform_testing/local_client.hpp"

namespace platform::local_socket_test {

using Accepted = std::expected<LocalStream, IoError>;

// A name no manager uses, distinct per test process.
inline std::string test_name(const char* tag) {
  // Drawn once per process, so every name in one run shares this number and only the tag keeps
  // them apart.
  static const std::string run = std::to_string(std::random_device{}());
  return "platform_test_" + run + "_" + tag + ".sock";
}

inline PipeEnd connect_client(const std::string& name) {
  PipeEnd client = testing::connect_local(name);
  EXPECT_TRUE(client) << IoError::last_os_error();
  return client;
}

inline LocalListener bind_or_fail(asio::io_context& io, const std::string& text) {
  auto listener = LocalListener::bind(io.get_executor(), *LocalSocketName::create(text));
  // Throws instead of asserting, since gtest's ASSERT macros only work in functions returning
  // void.
  if (!listener) throw std::runtime_error(testing::debug(listener.error()));
  return std::move(*listener);
}

inline Accepted accept_one(asio::io_context& io, LocalListener& listener) { return block_on(io, listener.accept()); }

}  // namespace platform::local_socket_test
