#include "LaunchedProcesses.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

CLaunchedProcesses& CLaunchedProcesses::Instance()
{
  // Never destroyed: a waiting thread may still use it while the program ends.
  static CLaunchedProcesses* record = new CLaunchedProcesses;
  return *record;
}

void CLaunchedProcesses::Add(pid_t id, bool waited)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_children[id] = waited;
  }
  if (waited)
    return;
  // The program's signals are for its other threads: the waiting thread
  // starts with every signal blocked (it takes the mask of the thread that
  // makes it), so that none reaches it before its first step.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    std::thread([this, id] { ReapWhenEnded(id); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: Running() reaps the child once it has ended.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void CLaunchedProcesses::Remove(pid_t id)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_children.erase(id);
}

bool CLaunchedProcesses::ReapLocked(pid_t id)
{
  const auto it = m_children.find(id);
  if (it == m_children.end() || it->second)
    return false;
  int status = 0;
  const pid_t r = ::waitpid(id, &status, WNOHANG);
  if (r == id || (r < 0 && errno == ECHILD)) {
    m_children.erase(it);
    return true;
  }
  return false;
}

void CLaunchedProcesses::ReapWhenEnded(pid_t id)
{
  // Waits without reaping: the child is reaped under the lock, together
  // with its record. A child that another caller reaped first (ECHILD), or
  // a later child of the same id, is left to the record as it stands.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  ReapLocked(id);
}

std::set<pid_t> CLaunchedProcesses::Running()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::set<pid_t> running;
  for (const auto& [id, waited] : std::map<pid_t, bool>(m_children))
    if (waited || !ReapLocked(id))
      running.insert(id);
  return running;
}
