/*
 * Makes each command action, a list of sends, through RunSends, which runs every send and keeps
 * the first failure's text for one message. ICommandSender::RunAction does this on the caller's
 * thread, while CommandQueue queues the action for a worker thread of its own that the first
 * action starts. The mutex guards the deque and the busy and stop flags, and Loop releases it
 * while sending, so queuing, Pending and Close never wait on a send. Close drops the actions not
 * begun, and the destructor joins the worker.
 */
#include "CommandQueue.h"

#include <exception>

#include "MessageSink.h"

namespace {

// One send, its failure's text or "". A send that throws has failed like
// one that returns a code: on the queue's thread the exception would end
// the program.
std::string RunSend(const ICommandSender::Send& send, ICommandSender& sender)
{
  try {
    // A zero return is success; any other code takes the sender's last error text.
    return send(sender) == 0 ? std::string() : sender.GetLastError();
  } catch (const std::exception& e) {
    return std::string("The command could not be sent: ") + e.what();
  } catch (...) {
    return "The command could not be sent.";
  }
}

}  // namespace

std::string RunSends(const ICommandSender::Sends& sends, ICommandSender& sender)
{
  std::string failure;
  // Every send is made even after one fails, and only the first failure's text is kept: if the
  // first and third sends fail with "A" and "B", the result is "A".
  for (const ICommandSender::Send& send : sends)
    if (std::string text = RunSend(send, sender); !text.empty() && failure.empty())
      failure = std::move(text);
  return failure;
}

void ICommandSender::RunAction(Sends sends, IMessageSink& sink)
{
  const std::string failure = RunSends(sends, *this);
  if (!failure.empty())
    sink.ShowMessage(failure);
}

CommandQueue::CommandQueue(ICommandSender& sender, IMessageSink& reports)
    : m_sender(sender), m_reports(reports)
{}

CommandQueue::~CommandQueue()
{
  // Close comes first so Loop sees the stop flag and leaves after the action under way; join then
  // waits for it, because the thread uses this object.
  Close();
  if (m_thread.joinable())
    m_thread.join();
}

int CommandQueue::Close()
{
  int dropped = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    // The queued actions are cleared here, so a second Close finds none and returns 0.
    dropped = static_cast<int>(m_actions.size());
    m_actions.clear();
  }
  m_wake.notify_all();
  return dropped;
}

int CommandQueue::SendIncident(int action, int fromNode, int toNode, float start, float end, float severity)
{
  return m_sender.SendIncident(action, fromNode, toNode, start, end, severity);
}

int CommandQueue::SendVMS(int action, int type, int fromNode, int toNode, const int* params, float start,
                          float end, const int* subPath)
{
  return m_sender.SendVMS(action, type, fromNode, toNode, params, start, end, subPath);
}

int CommandQueue::SendWorkZone(int action, int fromNode, int toNode, float start, float end,
                               float capacityReduction, int speedLimit, int dischargeRate)
{
  return m_sender.SendWorkZone(action, fromNode, toNode, start, end, capacityReduction, speedLimit,
                               dischargeRate);
}

std::string CommandQueue::GetLastError() const
{
  return m_sender.GetLastError();
}

void CommandQueue::RunAction(Sends sends, IMessageSink&)
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
      return;
    m_actions.push_back(std::move(sends));
    // The worker is started under the lock with the first action, so two callers cannot both start
    // one.
    if (!m_thread.joinable())
      m_thread = std::thread([this] { Loop(); });
  }
  m_wake.notify_one();
}

int CommandQueue::Pending() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_actions.size()) + (m_busy ? 1 : 0);
}

void CommandQueue::Loop()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_actions.empty(); });
    // Stop is checked before the deque, so a woken worker never begins an action after Close.
    if (m_stop)
      return;
    Sends sends = std::move(m_actions.front());
    m_actions.pop_front();
    m_busy = true;
    // The lock is released while sending and reporting, so RunAction, Pending and Close stay quick
    // during a slow send.
    lock.unlock();
    const std::string failure = RunSends(sends, m_sender);
    if (!failure.empty())
      m_reports.ShowMessage(failure);
    lock.lock();
    m_busy = false;
  }
}

std::string UnsentCommandsLine(int unsent)
{
  // Zero or less gives "", so the caller adds no line; 1 takes the singular, and 3 gives "3
  // commands ...".
  if (unsent <= 0)
    return "";
  if (unsent == 1)
    return "1 command of the operator dialogs was not sent to VORLANTIS-Q: the console closed before its "
           "turn.";
  return std::to_string(unsent) +
         " commands of the operator dialogs were not sent to VORLANTIS-Q: the console closed before their "
         "turn.";
}
