/*
 * Tests TessalHandler on a fixture runner whose generator path ./target/none/quorvin cannot start,
 * so any restart shows up as a Terminate task. Children are fake generators following planned
 * behaviours such as "stdin" and "exit0". next_event reports which task a handler left in the
 * runner, and the connection tests use a real local endpoint with client connections.
 */
#include "tessal_handler.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fake_plan.hpp"
#include "platform_testing/captured_stderr.hpp"
#include "platform_testing/local_client.hpp"
#include "runner_fixture.hpp"

namespace tessal {
namespace {

using platform::testing::CapturedStderr;
using testing::event_name;

class HandlerTest : public testing::RunnerFixture {
 protected:
  // The event of the next task the handlers left in the runner, or "none".
  std::string next_event(Runner& runner) {
    // join_next yields nothing with no task queued, an error when the task failed, else the task's
    // event.
    auto next = run(runner.tasks.join_next());
    if (!next) return "none";
    if (!*next) return "join error";
    return event_name(**next);
  }

  // Connects a client to the runner's endpoint.
  platform::PipeEnd connect(const std::string& name) {
    platform::PipeEnd client = platform::testing::connect_local(name);
    EXPECT_TRUE(client);
    return client;
  }

  TessalHandler handler;
};

TEST_F(HandlerTest, GeneratorLackingAPipeIsQuorvinProcessAndIsLeftRunning) {
  // With keep_input true the child loses its standard output; with false it loses its standard
  // input.
  for (const bool keep_input : {false, true}) {
    SCOPED_TRACE(keep_input ? "no standard output" : "no standard input");
    Runner runner = make_runner("./target/none/quorvin");
    platform::Child child = spawn_fake("stdin");
    const int pid = child.pid();
    (void)(keep_input ? child.take_stdout() : child.take_stdin());

    const auto result = run(handler.on_quorvin_started(runner, std::move(child)));
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<RunnerError::QuorvinProcess>(result.error().variant));
    EXPECT_FALSE(runner.transport);
    EXPECT_EQ(next_event(runner), "none") << "no restart";
    // Under the "stdin" plan the child exits 0 only once its input closes, so this shows the
    // handler closed it.
    EXPECT_EQ(wait_exit(pid), 0) << "ended by its input's end, not stopped";
  }
}

TEST_F(HandlerTest, GeneratorExitDecidesTheRestart) {
  struct Row {
    const char* plan;
    std::string line;
    std::string next;
  };
  const Row rows[] = {
      {"exit0", "quorvin exited successfully!\n", "none"},
      {"exit1", "quorvin crashed. Restarting...\n", "Terminate"},
      {testing::kAbnormalEnd, "quorvin crashed. Restarting...\n", "Terminate"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.plan);
    // A restart fails at once here, which shows as Terminate.
    Runner runner = make_runner("./target/none/quorvin");
    CapturedStderr errors;
    EXPECT_TRUE(run(handler.on_quorvin_started(runner, spawn_fake(row.plan))));
    EXPECT_TRUE(runner.transport);
    EXPECT_EQ(next_event(runner), row.next);
    // Only the first line is fixed; running the restart task may print more after it.
    EXPECT_TRUE(errors.text().starts_with(row.line)) << errors.text();
  }
}

TEST_F(HandlerTest, NextGeneratorClosesThePreviousTransportFirst) {
  Runner runner = make_runner("./target/none/quorvin");
  platform::Child first = spawn_fake("stdin");
  const int first_pid = first.pid();
  // The first child's pipes act as an earlier transport; its exit 0 below shows the handler closed
  // its input when replacing it.
  runner.transport.emplace(*first.take_stdin(), *first.take_stdout());

  CapturedStderr errors;
  EXPECT_TRUE(run(handler.on_quorvin_started(runner, spawn_fake("exit0"))));
  EXPECT_EQ(errors.text(), "quorvin exited successfully!\n");
  EXPECT_EQ(wait_exit(first_pid), 0);
}

TEST_F(HandlerTest, ConnectionHandlersStartTheNextAcceptAndCloseTheClientUnread) {
  const std::string name = unique_socket_text();
  auto created = Runner::create(*runtime_, make_server(name), std::filesystem::path("./target/none/quorvin"));
  ASSERT_TRUE(created);
  Runner& runner = *created;

  platform::PipeEnd first = connect(name);
  RunnerEvent event = run(accept_connection(runner.server));
  ASSERT_EQ(event_name(event), "NewConnection");
  handler.on_new_connection(runner, std::move(std::get<NewConnection>(event).connection));
  // The client reaches end of stream with no data, so the handler closed the connection unread.
  EXPECT_TRUE(platform::testing::at_end(first.get()));

  platform::PipeEnd second = connect(name);
  // The accept task queued by on_new_connection picks up the second client.
  EXPECT_EQ(next_event(runner), "NewConnection");

  handler.on_connection_failed(runner);
  platform::PipeEnd third = connect(name);
  EXPECT_EQ(next_event(runner), "NewConnection");

  CapturedStderr errors;
  // With no transport the probe prints one line, yet it still queues an accept, shown by the
  // fourth client.
  run(handler.on_probe_request(runner));
  EXPECT_EQ(errors.text(), "No transport found!\n");
  platform::PipeEnd fourth = connect(name);
  EXPECT_EQ(next_event(runner), "NewConnection");
}

TEST_F(HandlerTest, BothTerminateHandlersPrintTheSameLines) {
  CapturedStderr errors;
  handler.on_terminate();
  handler.on_terminate_notice();
  EXPECT_EQ(errors.text(), "\nTerminating...\n\nTerminating...\n");
}

}  // namespace
}  // namespace tessal
