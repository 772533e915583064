/*
 * Implements the shared test helpers: temporary directories, loopback port probes, file reading
 * and writing, a fork/exec child wrapper and a naming service fixture built on these. ChildProcess
 * keeps a pid, a reaped flag and a wait status. Running, Wait, Pause and Terminate all go through
 * waitpid and record the outcome there, so ExitCode only decodes the stored status.
 * NamingServiceFixture starts omniNames through ChildProcess on a port from FreeLoopbackPort and
 * polls its output and port with WaitUntil. After a failed attempt it retries with a new port.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "PathSearch.h"

extern char** environ;

// ---------------------------------------------------------------- TempDir

TempDir::TempDir(const std::string& prefix)
{
  const char* base = std::getenv("TMPDIR");
  // With TMPDIR unset and prefix "vlq" the template is /tmp/vlq-XXXXXX; mkdtemp replaces the X
  // characters in place, hence the writable copy.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))
    throw std::runtime_error("TempDir: mkdtemp failed for " + templ);
  m_path = buf.data();
}

TempDir::~TempDir()
{
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const
{
  return m_path + "/" + name;
}

// ------------------------------------------------------------ small helpers

int FreeLoopbackPort()
{
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0)
    return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back. The socket closes at
  // once, so the port is only likely to stay free.
  addr.sin_port = 0;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    socklen_t len = sizeof addr;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port = ntohs(addr.sin_port);
  }
  close(s);
  return port;
}

std::string UnshareRefusal(const std::vector<std::string>& flags)
{
  TempDir dir("vlq-unshare");
  ChildProcess::Options o;
  o.stdout_file = o.stderr_file = dir.file("out.txt");
  ChildProcess c;
  std::vector<std::string> args = flags;
  // true does nothing, so a nonzero exit means unshare itself could not make the namespaces.
  args.push_back("true");
  if (!c.Start("unshare", args, o))
    return "unshare is not installed";
  if (!c.Wait(std::chrono::seconds(30)) || c.ExitCode() != 0) {
    std::string command = "unshare";
    for (const std::string& f : flags)
      command += " " + f;
    return command + " is not permitted here (" + ReadFile(dir.file("out.txt")) + ")";
  }
  return "";
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return "";
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WriteFile(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    return false;
  out << text;
  return static_cast<bool>(out.flush());
}

std::string WaitForFile(const std::string& path, std::chrono::milliseconds timeout)
{
  std::string text;
  WaitUntil(
      [&] {
        text = ReadFile(path);
        // A file that exists but is still empty keeps the wait going.
        return !text.empty();
      },
      timeout);
  return text;
}

bool LoopbackPortAnswers(int port)
{
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0)
    return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return ok;
}

std::string MissingSystemProgram(const std::string& buildRoot)
{
  for (const char* program :
       {"tallyhouse/Tallyhouse", "standins/management/Management", "standins/modules/NOWSIM"})
    if (!std::filesystem::exists(buildRoot + "/" + program))
      return program;
  return "";
}

namespace {

// program itself when it holds a "/", else its place in PATH.
std::string FindInPath(const std::string& program)
{
  if (program.find('/') != std::string::npos)
    return program;
  const char* path = std::getenv("PATH");
  return FindInPathList(program, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

}  // namespace

// ----------------------------------------------------------- ChildProcess

ChildProcess::~ChildProcess()
{
  Terminate();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const Options& options)
{
  // A second start is refused while the earlier child is unreaped, so its pid is never dropped
  // without waitpid.
  if (m_pid > 0 && !m_reaped)
    return false;
  const std::string exe = FindInPath(program);
  if (exe.empty() || access(exe.c_str(), X_OK) != 0)
    return false;

  // Everything the child needs is built before fork: after it, the child
  // only makes system calls.
  std::vector<std::string> argv_s;
  argv_s.push_back(program);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_s;
  // Parent entries whose name matches an options.env entry are dropped, and the option entries are
  // appended. For example, PATH=/x in options replaces the parent's PATH rather than appearing
  // twice.
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& add : options.env)
      if (add.substr(0, add.find('=')) == key)
        replaced = true;
    if (!replaced)
      env_s.push_back(entry);
  }
  env_s.insert(env_s.end(), options.env.begin(), options.env.end());
  std::vector<char*> envp;
  for (auto& e : env_s)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  const char* wd = options.working_dir.empty() ? nullptr : options.working_dir.c_str();
  const char* out = options.stdout_file.empty() ? nullptr : options.stdout_file.c_str();
  const char* err = options.stderr_file.empty() ? nullptr : options.stderr_file.c_str();
  // One shared open gives both streams a single file offset; two opens with O_TRUNC would
  // overwrite each other's output.
  const bool same = out && err && options.stdout_file == options.stderr_file;
  const bool kill_with_parent = options.kill_with_parent;
  const bool own_group = options.own_process_group;
  // Taken before fork so the child can compare getppid with the parent it started under.
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    if (kill_with_parent) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent ended before prctl, the child is already reparented and would never get the
      // signal, so it leaves at once.
      if (getppid() != parent)
        _exit(127);
    }
    if (own_group && setpgid(0, 0) != 0)
      _exit(127);
    if (wd && chdir(wd) != 0)
      _exit(127);
    if (out) {
      const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0)
        _exit(127);
      dup2(fd, 1);
      if (same)
        dup2(fd, 2);
      close(fd);
    }
    if (err && !same) {
      const int fd = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0)
        _exit(127);
      dup2(fd, 2);
      close(fd);
    }
    execve(exe.c_str(), argv.data(), envp.data());
    // _exit skips atexit handlers and the flushing of stdio buffers copied from the parent.
    _exit(127);
  }
  m_pid = pid;
  m_reaped = false;
  m_status = 0;
  return true;
}

bool ChildProcess::TryReap(bool block)
{
  if (m_pid <= 0 || m_reaped)
    return m_reaped;
  int status = 0;
  pid_t r;
  do {
    // Retried on EINTR so an interrupting signal is not taken for a lost child.
    r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == m_pid) {
    m_reaped = true;
    m_status = status;
  } else if (r < 0) {
    // Not our child any more (reaped elsewhere): treat as ended.
    m_reaped = true;
    m_status = 0;
  }
  return m_reaped;
}

bool ChildProcess::Running()
{
  return m_pid > 0 && !TryReap(false);
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout)
{
  if (m_pid <= 0)
    return true;
  // Polled without blocking so that the time-out holds; a child that was never started counts as
  // ended.
  return WaitUntil([this] { return TryReap(false); }, timeout);
}

void ChildProcess::Signal(int sig)
{
  if (Running())
    kill(m_pid, sig);
}

bool ChildProcess::Pause(std::chrono::milliseconds timeout)
{
  if (!Running())
    return false;
  kill(m_pid, SIGSTOP);
  // The stop is told to the parent once the whole process has stopped. An
  // end in between is reaped as in TryReap.
  bool stopped = false;
  WaitUntil(
      [&] {
        int status = 0;
        // WUNTRACED makes waitpid report the stop, not only the end.
        const pid_t r = waitpid(m_pid, &status, WNOHANG | WUNTRACED);
        if (r == m_pid && WIFSTOPPED(status)) {
          stopped = true;
        } else if (r == m_pid || (r < 0 && errno != EINTR)) {
          m_reaped = true;
          m_status = r == m_pid ? status : 0;
        }
        return stopped || m_reaped;
      },
      timeout);
  return stopped;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace)
{
  if (!Running())
    return;
  kill(m_pid, SIGTERM);
  if (!Wait(grace)) {
    // SIGKILL cannot be caught, so the blocking reap that follows returns.
    kill(m_pid, SIGKILL);
    TryReap(true);
  }
}

int ChildProcess::ExitCode() const
{
  if (WIFEXITED(m_status))
    return WEXITSTATUS(m_status);
  if (WIFSIGNALED(m_status))
    return -WTERMSIG(m_status);
  return -1;
}

// --------------------------------------------------- NamingServiceFixture

NamingServiceFixture::NamingServiceFixture()
{
  // Up to five ports are tried, since another process may take a port between FreeLoopbackPort and
  // omniNames binding it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreeLoopbackPort();
    if (port > 0 && TryStart(port))
      return;
  }
  throw std::runtime_error("NamingServiceFixture: omniNames did not start; see " +
                           m_dir.file("omninames.out"));
}

NamingServiceFixture::~NamingServiceFixture()
{
  Stop();
}

bool NamingServiceFixture::TryStart(int port)
{
  const char* override_exe = std::getenv("VLQ_OMNINAMES");
  const std::string exe = override_exe && *override_exe ? override_exe : "omniNames";
  const std::string data = m_dir.file("data");
  // The result is not checked, so a data directory left from an earlier attempt is reused.
  mkdir(data.c_str(), 0755);
  const std::string p = std::to_string(port);
  ChildProcess::Options opt;
  opt.stdout_file = m_dir.file("omninames.out");
  opt.stderr_file = opt.stdout_file;
  opt.working_dir = m_dir.path();
  if (!m_process.Start(
          exe, {"-start", p, "-always", "-datadir", data, "-ORBendPoint", "giop:tcp:127.0.0.1:" + p}, opt))
    return false;
  // It answers once it has written its root context and listens.
  const bool up = WaitUntil(
      [&] {
        // A child that has ended stops the wait early; the Running check after it then fails the
        // attempt.
        if (!m_process.Running())
          return true;
        return ReadFile(opt.stdout_file).find("Root context is") != std::string::npos &&
               LoopbackPortAnswers(port);
      },
      std::chrono::seconds(20));
  if (up && m_process.Running()) {
    m_port = port;
    return true;
  }
  // Reaps the failed instance before the caller tries the next port, so the same ChildProcess can
  // be started again.
  m_process.Terminate();
  return false;
}

void NamingServiceFixture::Stop()
{
  m_process.Terminate();
}

std::string NamingServiceFixture::host_port() const
{
  return "127.0.0.1:" + std::to_string(m_port);
}

std::string NamingServiceFixture::corbaloc() const
{
  return "corbaloc::" + host_port() + "/NameService";
}

std::string NamingServiceFixture::init_ref() const
{
  return "NameService=" + corbaloc();
}

std::vector<std::string> NamingServiceFixture::orb_args() const
{
  return {"-ORBInitRef", init_ref()};
}

std::vector<std::string> NamingServiceFixture::system_orb_args() const
{
  return {"-ORBInitRef", "NameService=iiop://" + host_port() + "/NameService", "-ORBDottedDecimalAddresses",
          "1"};
}

std::string WirePeerPath()
{
#ifdef VLQ_WIRE_PEER_PATH
  // Set at build time; otherwise the bare name, which ChildProcess::Start looks up in PATH.
  return VLQ_WIRE_PEER_PATH;
#else
  return "vlq_wire_peer";
#endif
}
