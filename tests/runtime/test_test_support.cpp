// The shared test helpers themselves: child processes, temporary
// directories and the naming-service fixture, which every area's tests rely
// on to leave no process or directory behind.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>

TEST(TestSupport, TempDirIsRemovedWithItsContents)
{
  std::string path;
  {
    TempDir dir("vlq-support");
    path = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(path));
    ASSERT_TRUE(WriteFile(dir.file("a.txt"), "x"));
    std::filesystem::create_directory(dir.file("sub"));
    ASSERT_TRUE(WriteFile(dir.file("sub/b.txt"), "y"));
    EXPECT_EQ(ReadFile(dir.file("a.txt")), "x");
    TempDir other("vlq-support");
    EXPECT_NE(other.path(), path);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The child's environment holds only these two variables, and HOME is set to /nowhere. The
// expected output shows both are seen by the shell.
TEST(TestSupport, ChildProcessArgumentsEnvironmentDirectoryAndExitCode)
{
  TempDir dir;
  ChildProcess child;
  ChildProcess::Options opt;
  opt.env = {"VLQ_SUPPORT_TEST=some value", "HOME=/nowhere"};
  opt.working_dir = dir.path();
  opt.stdout_file = dir.file("out.txt");
  // With sh -c, the word after the script becomes $0 ("sh") and the next becomes $1. So "arg one"
  // must arrive as a single argument, space included, and the script ends with exit code 3.
  ASSERT_TRUE(child.Start("/bin/sh",
                          {"-c", "echo \"$VLQ_SUPPORT_TEST|$HOME|$1\"; pwd; exit 3", "sh", "arg one"}, opt));
  EXPECT_GT(child.pid(), 0);
  ASSERT_TRUE(child.Wait(std::chrono::seconds(20)));
  EXPECT_TRUE(child.Exited());
  EXPECT_EQ(child.ExitCode(), 3);
  // pwd prints the directory the child runs in. It is compared with the canonical form of the
  // temporary path, so that a symbolic link in that path cannot make the strings differ.
  const std::string real_dir = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(ReadFile(opt.stdout_file), "some value|/nowhere|arg one\n" + real_dir + "\n");
}

TEST(TestSupport, ChildProcessStdoutAndStderrToOneFile)
{
  TempDir dir;
  ChildProcess child;
  ChildProcess::Options opt;
  opt.stdout_file = dir.file("both.txt");
  // Both streams name the same file. The expected "out\nerr\n" requires the two writes to land in
  // the order the script makes them, not overwrite each other.
  opt.stderr_file = opt.stdout_file;
  // A bare program name is searched for through PATH.
  ASSERT_TRUE(child.Start("sh", {"-c", "echo out; echo err >&2"}, opt));
  ASSERT_TRUE(child.Wait(std::chrono::seconds(20)));
  EXPECT_EQ(ReadFile(opt.stdout_file), "out\nerr\n");
}

TEST(TestSupport, ChildProcessTerminateByPid)
{
  struct Case
  {
    const char* what;
    const char* script;
    // The status ExitCode is expected to report. A death by signal reads as the negated signal
    // number.
    int code;
    std::chrono::milliseconds grace;
  };
  // The child that ends on SIGTERM gets a grace period no loaded machine
  // can run out of; it ends long before.
  const Case cases[] = {
      {"ends on SIGTERM", "exec sleep 100", -SIGTERM, std::chrono::seconds(20)},
      {"ignores SIGTERM, gets SIGKILL", "trap '' TERM; exec sleep 100", -SIGKILL,
       std::chrono::milliseconds(300)},
  };
  for (const auto& c : cases) {
    ChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", c.script}));
    const pid_t pid = child.pid();
    EXPECT_TRUE(child.Running());
    // Let the shell reach its exec (and its trap) before the signal.
    WaitUntil([&] { return ReadFile("/proc/" + std::to_string(pid) + "/comm") == "sleep\n"; });
    // Terminate sends SIGTERM and waits up to the grace period. The second case expects -SIGKILL
    // after only 300 ms, so a child still alive after the grace is killed.
    child.Terminate(c.grace);
    EXPECT_FALSE(child.Running()) << c.what;
    EXPECT_EQ(child.ExitCode(), c.code) << c.what;
    // Reaped: the PID is gone.
    EXPECT_EQ(kill(pid, 0), -1) << c.what;
    // ESRCH means no such process exists, not even a zombie, so Terminate has also collected the
    // child's status.
    EXPECT_EQ(errno, ESRCH) << c.what;
  }
}

TEST(TestSupport, ChildProcessPauseReturnsOnceEveryThreadHasStopped)
{
  ChildProcess child;
  ASSERT_TRUE(child.Start("/bin/sh", {"-c", "exec sleep 100"}));
  const std::string proc = "/proc/" + std::to_string(child.pid());
  WaitUntil([&] { return ReadFile(proc + "/comm") == "sleep\n"; });
  // Pause must return only once the child is stopped, so the state read just below is already 'T'.
  ASSERT_TRUE(child.Pause());
  // Field 3 of stat, after the command's closing parenthesis.
  auto state = [&] {
    const std::string stat = ReadFile(proc + "/stat");
    // rfind finds the last ')', so a command name that itself contains ')' still leaves the state
    // two characters later. For example, "1234 (sleep) T 1 ..." gives 'T'.
    const std::size_t at = stat.rfind(')');
    // '?' is returned when the text is missing or too short to hold the state field.
    return at == std::string::npos || at + 2 >= stat.size() ? '?' : stat[at + 2];
  };
  EXPECT_EQ(state(), 'T');
  EXPECT_TRUE(child.Running());
  // SIGCONT resumes the stopped child, so its state must leave 'T'. The child is still running
  // afterwards, so Terminate below can end it with SIGTERM.
  child.Signal(SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return state() != 'T'; }));
  child.Terminate(std::chrono::seconds(20));
  EXPECT_EQ(child.ExitCode(), -SIGTERM);
  // A child that has ended cannot be paused.
  EXPECT_FALSE(child.Pause());
}

TEST(TestSupport, ChildProcessMissingProgram)
{
  ChildProcess child;
  // An absolute path that does not exist and a name not found in PATH must both make Start return
  // false and leave nothing running.
  EXPECT_FALSE(child.Start("/nonexistent/program", {}));
  EXPECT_FALSE(child.Start("vlq-no-such-program-in-path", {}));
  EXPECT_FALSE(child.Running());
}

TEST(TestSupport, NamingServiceFixturesAreSeparateAndLeaveNothingBehind)
{
  pid_t pid_a = 0;
  std::string dir_a;
  {
    NamingServiceFixture a;
    NamingServiceFixture b;
    // Each fixture runs its own naming service on its own port.
    EXPECT_NE(a.port(), b.port());
    EXPECT_EQ(a.host_port(), "127.0.0.1:" + std::to_string(a.port()));
    EXPECT_EQ(a.corbaloc(), "corbaloc::" + a.host_port() + "/NameService");
    EXPECT_EQ(a.orb_args(), (std::vector<std::string>{"-ORBInitRef", "NameService=" + a.corbaloc()}));
    EXPECT_EQ(a.system_orb_args()[1], "NameService=iiop://" + a.host_port() + "/NameService");
    pid_a = a.pid();
    dir_a = a.dir();
    // Signal 0 checks only that the process exists.
    EXPECT_EQ(kill(pid_a, 0), 0);
    b.Stop();
    EXPECT_EQ(kill(b.pid(), 0), -1);
    b.Stop();  // idempotent
  }
  // The fixture's destructor must end the server process and remove its directory.
  EXPECT_EQ(kill(pid_a, 0), -1);
  EXPECT_FALSE(std::filesystem::exists(dir_a));
}

TEST(TestSupport, FreeLoopbackPortAndWaitForFile)
{
  const int port = FreeLoopbackPort();
  // The port must be a valid TCP port number, from 1 to 65535.
  EXPECT_GT(port, 0);
  EXPECT_LT(port, 65536);
  TempDir dir;
  // After the 50 ms wait runs out for a file that never appears, WaitForFile returns an empty
  // string. For a file that exists, it returns the file's contents.
  EXPECT_EQ(WaitForFile(dir.file("never"), std::chrono::milliseconds(50)), "");
  ASSERT_TRUE(WriteFile(dir.file("now"), "text"));
  EXPECT_EQ(WaitForFile(dir.file("now")), "text");
}
