// The real generator, started on real pipes: what it does on every system.

#include "src/main_test.hpp"

namespace quorvin::testing {
namespace {

TEST(QuorvinStartUp, AnnouncesItselfResolvesGlslBesideItAndBuildsTheRenderer) {
  // Arguments are ignored: with none and with --help GLSL, the first three lines are the same
  // start-up lines.
  const std::vector<std::vector<std::string>> argument_sets = {{}, {"--help", "GLSL"}};
  for (const auto& arguments : argument_sets) {
    SCOPED_TRACE(arguments.size());
    auto child = start(kQuorvin, arguments);
    EXPECT_EQ(first_lines(child, 3), build_folder_start_up());
  }
}

TEST(QuorvinStartUp, WithoutGlslEndsAtOnceWithoutARenderer) {
  // The arranged folder holds only the program, so resolving GLSL fails with the not-found error,
  // printed as main prints it, and the exit code is 1. The last check shows the generator created
  // no folder.
  Arranged arranged;
  auto child = start(arranged.program);
  EXPECT_EQ(child.read_stderr_lines(),
            (std::vector<std::string>{kStarted, "Error: IO(" + platform::testing::file_not_found().form + ")"}));
  EXPECT_EQ(child.wait(), 1);
  EXPECT_FALSE(fs::exists(arranged.dir.path() / "GLSL"));
}

// A generator started from the build folder, past its start-up lines.
ChildProcess started_generator() {
  auto child = start(kQuorvin);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_EQ(first_lines(child, 3), build_folder_start_up());
  return child;
}

TEST(QuorvinRequests, EveryRequestGetsTheFixedReplyInOrder) {
  auto child = started_generator();
  // A waiting line comes before each packet is read, and another follows each reply.
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  // The probe and an empty packet, one at a time.
  ASSERT_TRUE(child.write_stdin(packet(probe_body())));
  EXPECT_EQ(child.read_stderr_line(), std::string(kHandling) + "Request { url: \"" + kProbeUrl +
                                          "\", transformation: " + kDefaultTransformation + " }");
  EXPECT_EQ(child.read_stdout(kReply.size()), kReply);
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  ASSERT_TRUE(child.write_stdin(packet({})));
  EXPECT_EQ(child.read_stderr_line(), std::string(kHandling) + "Request { url: \"\", transformation: None }");
  EXPECT_EQ(child.read_stdout(kReply.size()), kReply);
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  // Three written back to back, in one write, before any reply is read.
  ASSERT_TRUE(child.write_stdin(concat({packet({}), packet(probe_body()), packet({0x12, 0x00})})));
  // The replies are read before the stderr lines, so all three were answered while their lines
  // were still unread. Only the start of each handling line is checked.
  EXPECT_EQ(child.read_stdout(3 * kReply.size()), concat({kReply, kReply, kReply}));
  const auto lines = first_lines(child, 6);
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].rfind(kHandling, 0), 0u) << lines[i];
    EXPECT_EQ(lines[i + 1], kWaiting);
  }

  // Standard output held the replies and nothing else.
  child.close_stdin();
  // Closing standard input makes the next read hit the end of the stream. The engine is destroyed
  // before the UnexpectedEof error is printed, and nothing more reaches standard output.
  EXPECT_EQ(child.read_stderr_lines(), (std::vector<std::string>{kDestructorLine, "Error: IO(Kind(UnexpectedEof))"}));
  EXPECT_EQ(child.read_stdout_to_end(), Bytes{});
  EXPECT_EQ(child.wait(), 1);
}

TEST(QuorvinRequests, ARequestWhoseLineIsLongerThanOneWriteIsPrintedWhole) {
  // Each piece escapes differently; the line is several writes long.
  std::string url;
  std::string escaped;
  for (int i = 0; i < 2000; ++i) {
    url += "\x1f\"\xc3\xa9\n";
    escaped += "\\u{1f}\\\"\xc3\xa9\\n";
  }
  // Each piece is five bytes, so the url is 10000 bytes long. Its length goes in seven-bit groups:
  // the low byte 0x10 with the 0x80 bit set, then 10000 >> 7 = 78, and 16 + 78 × 128 = 10000.
  Bytes body = {0x0a, static_cast<std::uint8_t>(url.size() | 0x80), static_cast<std::uint8_t>(url.size() >> 7)};
  body.insert(body.end(), url.begin(), url.end());

  auto child = started_generator();
  EXPECT_EQ(child.read_stderr_line(), kWaiting);
  ASSERT_TRUE(child.write_stdin(packet(body)));
  EXPECT_EQ(child.read_stderr_line(),
            std::string(kHandling) + "Request { url: \"" + escaped + "\", transformation: None }");
  EXPECT_EQ(child.read_stdout(kReply.size()), kReply);
  EXPECT_EQ(child.read_stderr_line(), kWaiting);
  child.close_stdin();
  EXPECT_EQ(child.wait(), 1);
}

TEST(QuorvinRequests, AnUndecodableRequestIsAnsweredWithAnErrorAndTheLoopGoesOn) {
  auto child = started_generator();
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  // The url sent as a varint.
  ASSERT_TRUE(child.write_stdin(concat({packet({0x08, 0x01}), packet(probe_body())})));
  // The invalid line carries the decoder's message. The error reply built from that same message
  // comes before the probe's normal reply, which shows the loop went on.
  const auto invalid = child.read_stderr_line();
  ASSERT_TRUE(invalid);
  ASSERT_EQ(invalid->rfind(kInvalid, 0), 0u) << *invalid;
  const std::string message = invalid->substr(std::string(kInvalid).size());
  EXPECT_EQ(message.rfind("failed to decode Protobuf message: ", 0), 0u) << message;
  EXPECT_NE(message.find("invalid wire type: Varint (expected LengthDelimited)"), std::string::npos) << message;
  const auto reply = error_reply(message);
  EXPECT_EQ(child.read_stdout(reply.size() + kReply.size()), concat({reply, kReply}));

  // After the error comes waiting, then the probe's handling line, then waiting again.
  EXPECT_EQ(child.read_stderr_line(), kWaiting);
  const auto handled = child.read_stderr_line();
  ASSERT_TRUE(handled);
  EXPECT_EQ(handled->rfind(kHandling, 0), 0u) << *handled;
  EXPECT_EQ(child.read_stderr_line(), kWaiting);

  child.close_stdin();
  EXPECT_EQ(child.read_stdout_to_end(), Bytes{});
  EXPECT_EQ(child.wait(), 1);
}

TEST(QuorvinRequests, AFailedTransferEndsTheGenerator) {
  struct Row {
    const char* name;
    Bytes input;        // written, then standard input is closed
    bool close_stdout;  // before anything is written
    std::string error;  // the exit line, or its start when `prefix`
    bool prefix;
  };
  // The error depends on where the input stops. Nothing or a partial length gives a kind-only
  // UnexpectedEof, a partial body gives the custom early eof error, and for a length above the
  // limit only the IO( prefix is checked.
  const Row rows[] = {
      {"closed before a packet", {}, false, "Error: IO(Kind(UnexpectedEof))", false},
      {"closed inside the length", {0x04, 0, 0}, false, "Error: IO(Kind(UnexpectedEof))", false},
      {"closed inside the body",
       {0x04, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x02},
       false,
       "Error: IO(Custom { kind: UnexpectedEof, error: \"early eof\" })",
       false},
      {"length above the limit", {0, 0, 0, 0, 0, 0x01, 0, 0}, false, "Error: IO(", true},
      {"reply not taken", packet({}), true, broken_pipe_exit_line(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto child = started_generator();
    EXPECT_EQ(child.read_stderr_line(), kWaiting);
    // Closing the test's end of standard output first makes writing the reply fail, which gives
    // the platform's broken-pipe exit line.
    if (row.close_stdout) child.close_stdout();
    ASSERT_TRUE(child.write_stdin(row.input));
    child.close_stdin();
    auto lines = child.read_stderr_lines();
    // A handling line appears only when a whole packet arrived, as in the reply row, so it is
    // dropped before the two closing lines are counted.
    if (!lines.empty() && lines[0].rfind(kHandling, 0) == 0) lines.erase(lines.begin());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kDestructorLine);
    if (row.prefix) {
      EXPECT_EQ(lines[1].rfind(row.error, 0), 0u) << lines[1];
    } else {
      EXPECT_EQ(lines[1], row.error);
    }
    // Standard output is read to its end only while the test still holds it open.
    if (!row.close_stdout) {
      EXPECT_EQ(child.read_stdout_to_end(), Bytes{});
    }
    EXPECT_EQ(child.wait(), 1);
  }
}

}  // namespace
}  // namespace quorvin::testing
