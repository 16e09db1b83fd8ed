#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/runtime.hpp"

namespace platform::testing {

// A fixture whose tests each get a fresh runtime in `runtime_`.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Runtime::create();
    ASSERT_TRUE(created);
    runtime_ = std::move(*created);
  }

  std::unique_ptr<Runtime> runtime_;
};

}  // namespace platform::testing
