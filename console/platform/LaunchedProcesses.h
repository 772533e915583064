// The processes this console has started and not yet seen end: the
// launcher (CProcessMgr) adds each one, the close-down reads them. One
// record for the whole program, since the launcher is made per command.
//
//   CLaunchedProcesses::Instance().Add(pid, false);
//   std::set<pid_t> ours = CLaunchedProcesses::Instance().Running();
//
// Every started process leads a process group of its own, whose id is its
// process id. The record reaps the children that end, whoever ended them
// (close-down, the operator, the program itself) and whatever thread asks:
// a thread of its own waits for each child that its starter does not wait
// for, so that no child stays a zombie and no other thread ever blocks on
// one. An id stays in the record exactly as long as the kernel keeps it for
// that child, so it never names a later process that reuses the id. Safe to
// use from any thread.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <sys/types.h>

class CLaunchedProcesses
{
public:
  // Lives as long as the program (its waiting threads may outlast main).
  static CLaunchedProcesses& Instance();

  // A child just started. waited: its starter waits for it (and reaps it
  // itself, then calls Remove); otherwise it is reaped as soon as it ends
  // (when no thread can be started for that, by Running() after it ended).
  void Add(pid_t id, bool waited);
  void Remove(pid_t id);
  // Reaps the children that ended (except those a starter waits for) and
  // returns the ids of the others.
  std::set<pid_t> Running();

private:
  CLaunchedProcesses() = default;
  // Waits, on a thread of its own, until the child has ended, and reaps it.
  void ReapWhenEnded(pid_t id);
  // Reaps the child when it has ended and is still recorded as not waited
  // for; under the lock, so that reaping and forgetting are one step.
  bool ReapLocked(pid_t id);

  std::mutex m_mutex;
  std::map<pid_t, bool> m_children;  // id -> its starter waits for it
};
