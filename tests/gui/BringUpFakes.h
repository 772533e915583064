// Fakes of the bring-up's services: a platform that records what it starts
// and ends, a corba side whose results the test sets, a sender that records
// the scenario sent and an output that records lines and boxes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BringUp.h"
#include "CommandSender.h"

namespace bringup_test {

struct FakePlatform : IBringUpPlatform
{
  std::vector<std::string> started;  // "file|dir|title"
  std::set<std::string> failing;     // files that do not start
  int closeDowns = 0;
  std::vector<std::string>* order = nullptr;
  std::function<void()> onExecute;
  // Asserts that it gets no params and no wait, then runs onExecute even for a failing file; a
  // file in failing returns -1 and is left out of started, so started lists only launches that
  // succeeded.
  int Execute(const std::string& file, const std::string& params, const std::string& dir, bool wait,
              const std::string& title) override
  {
    EXPECT_TRUE(params.empty());
    EXPECT_FALSE(wait);
    if (onExecute)
      onExecute();
    if (failing.count(file))
      return -1;
    started.push_back(file + "|" + dir + "|" + title);
    // Ids count from 1001: the first recorded start returns 1001 and the second 1002, so each
    // positive id tells how many starts came before it.
    return 1000 + static_cast<int>(started.size());
  }
  void CloseComponents() override
  {
    ++closeDowns;
    // With order shared with FakeCorba's, a test sees "close" and the corba calls in the one
    // sequence they happened in.
    if (order)
      order->push_back("close");
  }
};

struct RecordingSender : ICommandSender
{
  std::vector<std::string> sent;
  int SendIncident(int action, int from, int to, float start, float end, float severity) override
  {
    sent.push_back("incident " + std::to_string(action) + " " + std::to_string(from) + "-" +
                   std::to_string(to) + " " + std::to_string(start) + " " + std::to_string(end) + " " +
                   std::to_string(severity));
    return 0;
  }
  int SendVMS(int action, int type, int from, int to, const int* params, float start, float end,
              const int* subPath) override
  {
    // Reads only params[0], params[1], subPath[0], subPath[1] and subPath[99], so subPath must
    // hold at least 100 ints; the sent line is compared as text.
    sent.push_back("vms " + std::to_string(action) + " " + std::to_string(type) + " " + std::to_string(from) +
                   "-" + std::to_string(to) + " " + std::to_string(params[0]) + "," +
                   std::to_string(params[1]) + " " + std::to_string(start) + " " + std::to_string(end) + " " +
                   std::to_string(subPath[0]) + "," + std::to_string(subPath[1]) + "," +
                   std::to_string(subPath[99]));
    return 0;
  }
  int SendWorkZone(int, int, int, float, float, float, int, int) override
  {
    sent.push_back("workzone");
    return 0;
  }
  std::string GetLastError() const override { return ""; }
};

struct FakeCorba : IBringUpCorba
{
  // Result of each operation by name; absent: 0.
  std::map<std::string, int> results;
  std::vector<std::string> calls;
  std::string lastError = "the reason";
  RecordingSender sender;
  std::vector<std::string>* order = nullptr;
  bool lastRealTime = false;
  // Called with each operation's name as it is called.
  std::function<void(const std::string&)> onCall;

  // Records the name and pushes it to order, then runs onCall before looking up the result, so
  // onCall can change results for the very call it sees; a name not in results gives 0.
  int Call(const std::string& name)
  {
    calls.push_back(name);
    if (order)
      order->push_back(name);
    if (onCall)
      onCall(name);
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
  }
  // The key includes the host, so a test sets results["InitORB " + host]; any nonzero result
  // becomes -1.
  int InitORB(const std::string& host) override { return Call("InitORB " + host) ? -1 : 0; }
  int StartServer() override { return Call("StartServer"); }
  int Connect() override { return Call("Connect"); }
  // The forced disconnect gets its own name, so a test can give it a different result from a plain
  // one.
  int Disconnect(bool force) override { return Call(force ? "Disconnect force" : "Disconnect"); }
  int Subscribe() override { return Call("Subscribe"); }
  int Initialize() override { return Call("Initialize"); }
  int StartSystem(bool realTime) override
  {
    // Stored before Call, so the mode is kept even when Start is given a failing result.
    lastRealTime = realTime;
    return Call("Start");
  }
  std::string GetLastError() const override { return lastError; }
  int StopIfRunning() override { return Call("StopIfRunning"); }
  ICommandSender& Sender() override { return sender; }
};

struct RecordingOutput : IBringUpOutput
{
  std::vector<std::string> messages;
  // Unlike RecordingBringUpOutput, each box keeps its kind, so a test can check which kind of box
  // was shown.
  std::vector<std::pair<std::string, Box>> boxes;
  void AddMessage(const std::string& text) override { messages.push_back(text); }
  void ShowMessageBox(const std::string& text, Box kind) override { boxes.emplace_back(text, kind); }
};

}  // namespace bringup_test
