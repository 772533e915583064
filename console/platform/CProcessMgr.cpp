/*
 * Starts external programs for the console and finds running ones by name. Execute checks the file
 * and directory, opens an append log, and builds the argument list through BuildSpawnCommand. That
 * command runs a .bat file through /bin/sh and wraps an unwaited start in xterm when a display and
 * xterm are found. The child is spawned in its own process group, with stdin from /dev/null and
 * stdout and stderr going to the log. Each started pid is registered with CLaunchedProcesses. A
 * waited start blocks until exit and returns the exit code; an unwaited start returns the pid.
 * ReportError routes failures to the message sink, or to stderr.
 */
#include "CProcessMgr.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AsciiCase.h"
#include "CProcessList.h"
#include "LaunchedProcesses.h"
#include "MessageSink.h"
#include "PathSearch.h"

// Passed to posix_spawn so that the child inherits the console's environment.
extern char** environ;

namespace {

bool IsBatchFile(const std::string& file)
{
  // The suffix test ignores case, so "RUN.BAT" counts too.
  return EndsWithIgnoringCase(file, ".bat");
}

// The file name part of a path, with "/" or "\" as separator.
std::string FileNamePart(const std::string& path)
{
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<title>.log", the file's stem standing in for an empty title; a "/" in
// the title would name another directory and becomes "_".
std::string LogFileName(const std::string& file, const std::string& title)
{
  std::string name = title;
  if (name.empty()) {
    name = FileNamePart(file);
    // dot > 0 keeps a name such as ".profile" whole instead of leaving an empty stem;
    // "run/model.bat" with no title gives "model.log".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
      name.resize(dot);
  }
  for (char& c : name)
    if (c == '/')
      c = '_';
  return name + ".log";
}

// Owns the spawn attributes and file actions for one start.
struct SpawnSetup
{
  // Destroyed together in the destructor, so every return path from Execute frees them.
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup()
  {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup()
  {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or the error code.
  int Prepare(const std::string& dir, int logFd)
  {
    // Own process group, no blocked signals, every signal at its default:
    // the console's threads may block or ignore signals that the program
    // must receive (SIGTERM at close-down).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot be given a disposition, so they are taken out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // The flags must be set for the group, mask and default settings below to take effect.
    int r = posix_spawnattr_setflags(&attr,
                                     POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (r == 0)
      r = posix_spawnattr_setpgroup(&attr, 0);
    if (r == 0)
      r = posix_spawnattr_setsigmask(&attr, &none);
    if (r == 0)
      r = posix_spawnattr_setsigdefault(&attr, &all);
    if (r == 0 && !dir.empty())
      r = posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (r == 0)
      r = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (r == 0)
      r = posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    // Both output streams go to the log. The dup2 copies come before closefrom, so the log
    // survives as descriptors 1 and 2 while the original descriptor is closed with the rest from 3
    // up.
    if (r == 0)
      r = posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    if (r == 0)
      r = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    return r;
  }
};

int ExitCodeOf(int status)
{
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  // A signal death is coded as 128 plus the signal, so SIGTERM (15) gives 143. Any other status
  // gives -1.
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string BuildCommandLine(const std::string& target, const std::string& params)
{
  // A target holding a space or tab is quoted so that SplitCommandLine keeps it as one word;
  // params are appended unchanged.
  std::string line = target.find_first_of(" \t") != std::string::npos ? "\"" + target + "\"" : target;
  if (!params.empty())
    line += " " + params;
  return line;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  // Quotes toggle quoting and are dropped, and a lone pair still makes an empty word: "\"a b\" c"
  // splits into "a b" and "c". An unclosed quote runs to the end.
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words.push_back(word);
  return words;
}

SpawnCommand BuildSpawnCommand(const std::string& target, const std::string& params, const std::string& title,
                               const std::string& terminal)
{
  SpawnCommand cmd;
  std::vector<std::string> words = SplitCommandLine(BuildCommandLine(target, params));
  if (IsBatchFile(target)) {
    cmd.path = "/bin/sh";
    // A batch file runs as "sh <target> <params>", with the script as the shell's first argument.
    words.insert(words.begin(), "sh");
  } else {
    cmd.path = target;
  }
  if (terminal.empty()) {
    cmd.argv = std::move(words);
    return cmd;
  }
  // xterm looks a program without "/" up in PATH: name it in the
  // working directory, as a direct start does.
  std::string program = cmd.path.find('/') == std::string::npos ? "./" + cmd.path : cmd.path;
  cmd.argv = {"xterm", "-T", title, "-e", program};
  // The first word is skipped because program takes its place; for a batch file, "sh" is skipped,
  // so xterm runs "/bin/sh <target> <params>".
  cmd.argv.insert(cmd.argv.end(), words.begin() + 1, words.end());
  cmd.path = terminal;
  return cmd;
}

std::string FindTerminal(const char* display, const char* wayland, const char* pathVariable)
{
  // Without an X or Wayland display no terminal is used, and the program is started directly.
  const bool hasDisplay = (display && *display) || (wayland && *wayland);
  return hasDisplay ? FindInPathList("xterm", pathVariable) : "";
}

std::string FindTerminal()
{
  return FindTerminal(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("PATH"));
}

int CProcessMgr::Execute(const std::string& file, const std::string& params, const std::string& dir,
                         bool wait, const std::string& title)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  if (file.empty()) {
    ReportError(ENOENT, file);
    return -1;
  }
  if (!dir.empty() && !fs::is_directory(dir, ec)) {
    ReportError(fs::exists(dir, ec) ? ENOTDIR : ENOENT, file);
    return -1;
  }
  // The file is resolved against dir unless it is absolute, matching the directory the child is
  // started in.
  const fs::path where = dir.empty() || fs::path(file).is_absolute() ? fs::path(file) : fs::path(dir) / file;
  if (!fs::exists(where, ec)) {
    ReportError(ENOENT, file);
    return -1;
  }
  // A batch file only needs to be readable by the shell; other files are left for posix_spawn to
  // report.
  if (IsBatchFile(file) && (fs::is_directory(where, ec) || ::access(where.c_str(), R_OK) != 0)) {
    ReportError(fs::is_directory(where, ec) ? EISDIR : EACCES, file);
    return -1;
  }

  // The log is opened here, so that a log that cannot be written is
  // reported as such.
  const fs::path log =
      dir.empty() ? fs::path(LogFileName(file, title)) : fs::path(dir) / LogFileName(file, title);
  // O_APPEND adds each run to the log. O_CLOEXEC keeps the descriptor out of other children; this
  // child gets it through dup2.
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (logFd < 0) {
    // errno is saved before ReportError can change it.
    const int error = errno;
    ReportError(error, log.string());
    return -1;
  }
  // A waited start runs without a terminal window: its exit code is then
  // the program's, not the terminal's.
  const SpawnCommand cmd =
      BuildSpawnCommand(file, params, title.empty() ? FileNamePart(file) : title, wait ? "" : FindTerminal());
  std::vector<char*> argv;
  for (const std::string& a : cmd.argv)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  int r = setup.Prepare(dir, logFd);
  pid_t pid = -1;
  if (r == 0)
    r = ::posix_spawn(&pid, cmd.path.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  ::close(logFd);
  if (r != 0) {
    ReportError(r, file);
    return -1;
  }
  // The pid is registered before any wait, so it is known while the program runs.
  CLaunchedProcesses::Instance().Add(pid, wait);
  if (!wait)
    return pid;

  int status = 0;
  pid_t w;
  // waitpid is retried when a signal interrupts it; any other failure returns -1.
  do
    w = ::waitpid(pid, &status, 0);
  while (w < 0 && errno == EINTR);
  CLaunchedProcesses::Instance().Remove(pid);
  return w == pid ? ExitCodeOf(status) : -1;
}

void CProcessMgr::ReportError(int code, const std::string& file)
{
  // A null text for an unknown code gets a fixed text instead.
  const char* text = ::strerrordesc_np(code);
  const std::string message = file + "\r\n" + (text ? text : "Unknown error.");
  if (m_errors)
    m_errors->ShowMessage(message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
}

int CProcessMgr::FindProcess(const std::string& executable)
{
  // Matching uses only the file name part; the first match's id is returned, and 0 means none was
  // found.
  const std::string name = FileNamePart(executable);
  CProcessList list;
  list.Refresh();
  while (const CProcess* p = list.GetNext())
    if (p->Matches(name))
      return p->id;
  return 0;
}
