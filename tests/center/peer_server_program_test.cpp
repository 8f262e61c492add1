// The test peer's server program as its users start it: its options, its logins and how
// it ends; and the example hosts against it: their arguments and their end on Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "peer/qwl_wire.h"
#include "platform/socket.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(MC_TEST_PROGRAM_DIR) + "/mc_test_peer_server";
constexpr int kDeadlineMs = 10000;  // far beyond what any of it takes

// A program, started with pipes on its standard input, output and error.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    errors_ = err[0];
  }
  ~Process() {
    CloseInput();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
    if (errors_ >= 0) close(errors_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // The first line of its output, once it has arrived (empty when none came).
  std::string FirstLine() {
    std::string line;
    char ch;
    while (WaitReadable(output_) && read(output_, &ch, 1) == 1 && ch != '\n') line.push_back(ch);
    return line;
  }
  // Its exit status once it has ended within the deadline; -1 when it went on, or ended by
  // a signal.
  int WaitForExit() {
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd < 0) return -1;
    pollfd ended{pidFd, POLLIN, 0};
    const bool gone = poll(&ended, 1, kDeadlineMs) == 1;
    close(pidFd);
    if (!gone) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Everything it wrote to a stream until its end.
  std::string ReadAll(bool errors) {
    const int fd = errors ? errors_ : output_;
    std::string text;
    char buffer[4096];
    long n;
    while (WaitReadable(fd) && (n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

 private:
  static bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, kDeadlineMs) == 1;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool exited_ = false;
};

// The server program.
class ServerProcess : public Process {
 public:
  explicit ServerProcess(const std::vector<std::string>& args) : Process(kProgram, args) {}
};

}  // namespace

TEST(PeerServerProgram, ItsOptions) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* output;  // a part of the standard output
    const char* errors;  // a part of the error output
  } cases[] = {
      {{"--help"}, 0, "Usage: mc_test_peer_server", ""},
      {{"--installation", "empty", "--help"}, 0, "--password TEXT", ""},
      {{"--bogus"}, 2, "", "unknown option --bogus"},
      {{"--installation", "9"}, 2, "", "no installation named 9"},
      {{"--installation"}, 2, "", "--installation needs a value"},
      {{"--port", "x"}, 2, "", "no port: x"},
      {{"--port", "70000"}, 2, "", "no port: 70000"},
      {{"--port=x"}, 2, "", "no port: x"},
      {{"--port="}, 2, "", "no port: \n"},
      {{"--installation=9"}, 2, "", "no installation named 9"},
      {{"--user=admin", "--bogus=1"}, 2, "", "unknown option --bogus=1"},
      // A login body makes it accept every login: only when that is written out.
      {{"<Login />"}, 2, "", "a login body is taken only with --installation none, which accepts every login"},
      {{"--installation", "fixture", "<Login />"}, 2, "", "a login body is taken only with --installation none"},
      {{"--installation", "none", "<Login />", "<Login />"}, 2, "", "one login body at most"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    ServerProcess server(c.args);
    ASSERT_TRUE(server.Started());
    server.CloseInput();
    const std::string output = server.ReadAll(false);
    const std::string errors = server.ReadAll(true);
    EXPECT_EQ(server.WaitForExit(), c.status);
    EXPECT_NE(output.find(c.output), std::string::npos) << output;
    EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
    if (c.status != 0) {
      EXPECT_EQ(output, "");
    }
  }
}

// A free port, for a moment.
uint16_t FreePort() {
  uint16_t port = 0;
  const int probe = platform::TcpListenLoopback(&port);
  platform::CloseSocket(probe);
  return probe == platform::kNoSocket ? 0 : port;
}

TEST(PeerServerProgram, ItListensOnThePortItIsGiven) {
  for (const bool joined : {false, true}) {
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    const std::string n = std::to_string(port);
    SCOPED_TRACE(joined ? "--port=N" : "--port N");
    ServerProcess server(joined ? std::vector<std::string>{"--port=" + n} : std::vector<std::string>{"--port", n});
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(server.FirstLine(), n);
    server.CloseInput();
    EXPECT_EQ(server.WaitForExit(), 0);
  }
}

TEST(PeerServerProgram, APortInUseIsRefusedWithTheSystemsReason) {
  uint16_t port = 0;
  const int taken = platform::TcpListenLoopback(&port);
  ASSERT_NE(taken, platform::kNoSocket);
  ServerProcess server({"--port", std::to_string(port)});
  ASSERT_TRUE(server.Started());
  server.CloseInput();
  const std::string output = server.ReadAll(false);
  const std::string errors = server.ReadAll(true);
  EXPECT_EQ(server.WaitForExit(), 1);
  platform::CloseSocket(taken);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "mc_test_peer_server: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                        std::strerror(EADDRINUSE) + "\n");
}

// The reply to a login on a new connection to the server, with the connection (closed
// by the caller); no reply and kNoSocket when none came.
struct Login {
  int client = platform::kNoSocket;
  std::optional<qwlpeer::Message> reply;
};
Login LogIn(const std::string& port, const std::string& user = "admin", const std::string& password = "123456") {
  Login login;
  login.client = platform::TcpConnect(0x7F000001u, static_cast<uint16_t>(std::stoi(port)), false);
  if (login.client == platform::kNoSocket) return login;
  qwlpeer::FrameCodec codec;
  const std::string request =
      codec.ClientFrame("LOGIN QWL/1.0\r\nCSeq: 1\r\nUser: " + user + "\r\nPasswd: " + password + "\r\n\r\n");
  qwlpeer::FrameReader replies(qwlpeer::FrameReader::Direction::kFromServer);
  std::vector<std::string> payloads;
  char buffer[4096];
  long n = 0;
  if (platform::SendAll(login.client, request.data(), request.size())) {
    while (payloads.empty() && platform::WaitReadable(login.client, kDeadlineMs) == 1 &&
           (n = platform::ReceiveSome(login.client, buffer, sizeof buffer)) > 0) {
      replies.Feed(buffer, static_cast<size_t>(n), &payloads);
    }
  }
  if (payloads.size() == 1) login.reply = qwlpeer::ParseMessage(payloads[0]);
  return login;
}

// A login accepted with its user's record, as a server's is, or refused; only the
// login body of --installation none is let in whoever logs in.
TEST(PeerServerProgram, ItsLoginReplies) {
  const std::string body = qwlpeer::XmlBody(R"(<Login><User id="42" name="x" /></Login>)");
  const struct {
    std::vector<std::string> args;
    const char* user;
    const char* password;
    const char* status;
    std::string body;
  } cases[] = {
      {{"--installation", "fixture"}, "admin", "123456", "QWL/1.0 200 OK",
       qwlpeer::XmlBody(R"(<Login><User id="1" name="admin" lv="100" pw="123456" /></Login>)")},
      {{"--user=operator", "--password=op"}, "operator", "op", "QWL/1.0 200 OK",
       qwlpeer::XmlBody(R"(<Login><User id="2" name="operator" lv="80" pw="op" /></Login>)")},
      {{"--installation", "empty"}, "admin", "123456", "QWL/1.0 200 OK", ""},  // it holds no user
      {{"--installation", "fixture"}, "wrong", "123456", "QWL/1.0 400 Error", ""},
      {{"--installation", "fixture"}, "admin", "654321", "QWL/1.0 400 Error", ""},
      {{"--installation", "none", body}, "wrong", "any", "QWL/1.0 200 OK", body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.user);
    ServerProcess server(c.args);
    ASSERT_TRUE(server.Started());
    const std::string port = server.FirstLine();
    ASSERT_FALSE(port.empty());
    const Login login = LogIn(port, c.user, c.password);
    ASSERT_TRUE(login.reply.has_value());
    EXPECT_EQ(login.reply->firstLine, c.status);
    EXPECT_EQ(login.reply->body, c.body);
    platform::CloseSocket(login.client);
    server.CloseInput();
    EXPECT_EQ(server.WaitForExit(), 0);
  }
}

// It ends at once, with status 0, when its input ends or on SIGINT or SIGTERM, and closes
// the connections of its clients: they see the end of their streams.
TEST(PeerServerProgram, ItEndsAtOnceAndClosesItsClients) {
  const struct {
    const char* what;
    int signal;  // 0: its input ends
  } cases[] = {{"input ends", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServerProcess server({"--installation", "fixture"});
    ASSERT_TRUE(server.Started());
    const std::string port = server.FirstLine();
    ASSERT_FALSE(port.empty());
    const Login login = LogIn(port);
    ASSERT_TRUE(login.reply.has_value());
    ASSERT_EQ(login.reply->firstLine, "QWL/1.0 200 OK");
    const int client = login.client;
    if (c.signal != 0) {
      kill(server.Pid(), c.signal);
    } else {
      server.CloseInput();
    }
    EXPECT_EQ(server.WaitForExit(), 0);
    char byte;
    EXPECT_EQ(platform::WaitReadable(client, kDeadlineMs), 1);
    EXPECT_EQ(platform::ReceiveSome(client, &byte, 1), 0);
    platform::CloseSocket(client);
  }
}

// --- The example hosts ---

#ifdef MC_EXAMPLE_PROGRAM_DIR
std::string Example(const std::string& name) { return std::string(MC_EXAMPLE_PROGRAM_DIR) + "/" + name; }

TEST(ExampleHosts, AWrongArgumentIsNamed) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* errors;  // a part of the error output
  } cases[] = {
      {"list_and_watch", {"127.0.0.1", "x"}, 2, "list_and_watch: PORT must be a whole number from 1 to 65535, not \"x\""},
      {"list_and_watch", {"127.0.0.1", "0"}, 2, "PORT must be a whole number from 1 to 65535, not \"0\""},
      {"list_and_watch", {"127.0.0.1", "1", "2.5"}, 2,
       "list_and_watch: SECONDS must be a whole number from 0 to 86400, not \"2.5\"\nTry 'list_and_watch --help'."},
      {"change_and_watch", {"127.0.0.1", "1", "-1"}, 2,
       "change_and_watch: SECONDS must be a whole number from 0 to 86400, not \"-1\""},
      {"change_and_watch", {"127.0.0.1"}, 2, "Usage: change_and_watch HOST PORT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
    Process host(Example(c.program), c.args);
    ASSERT_TRUE(host.Started());
    const std::string output = host.ReadAll(false);
    const std::string errors = host.ReadAll(true);
    EXPECT_EQ(host.WaitForExit(), c.status);
    EXPECT_EQ(output, "");
    EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
  }
}

// Ctrl-C ends a host at once, also while it waits for a list that never comes (the
// server refuses every list): it stops its centre and watches no more.
TEST(ExampleHosts, CtrlCEndsThemAtOnce) {
  for (const char* program : {"list_and_watch", "change_and_watch"}) {
    SCOPED_TRACE(program);
    ServerProcess server({"--installation", "none"});
    ASSERT_TRUE(server.Started());
    const std::string port = server.FirstLine();
    ASSERT_FALSE(port.empty());
    Process host(Example(program), {"127.0.0.1", port, "30"});
    ASSERT_TRUE(host.Started());
    EXPECT_EQ(host.FirstLine().rfind("online at 127.0.0.1:" + port + " as admin", 0), 0u);
    kill(host.Pid(), SIGINT);
    EXPECT_EQ(host.WaitForExit(), 128 + SIGINT);  // within the deadline, far below the list's 20 s
    EXPECT_EQ(host.ReadAll(false), "stopped\n");
    EXPECT_EQ(host.ReadAll(true), "");
    server.CloseInput();
    EXPECT_EQ(server.WaitForExit(), 0);
  }
}
#endif
