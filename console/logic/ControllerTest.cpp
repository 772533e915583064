/*
 * Maps each controller test button to its label and to a sequence of calls on an
 * IControllerTestTarget, writing progress and result lines through the log callback. Most buttons
 * make one target call and report it through LogResult: a success line, or a failure line followed
 * by the target's last error. The server-start button first reads the command file's words as the
 * ORB's arguments, and it activates the server only if the ORB initialises.
 * RunControllerTestButton returns true only for the stop-and-close button, which tells the caller
 * to close.
 */
#include "ControllerTest.h"

#include <cctype>
#include <fstream>

#include "FileText.h"

namespace {

// A controller operation: its success line, or its failure line followed
// by the controller's last error.
void LogResult(int code, IControllerTestTarget& target, const TestLogLine& log, const char* success,
               const char* failure)
{
  // Zero means success. Any other code logs the failure line, then the target's last error as a
  // separate line.
  if (code == 0) {
    log(success);
  } else {
    log(failure);
    log(target.GetLastError());
  }
}

void StopServer(IControllerTestTarget& target, const TestLogLine& log)
{
  log("Deactivating CORBA server...");
  // A nonzero result here logs only the failure line, without the last error.
  log(target.StopServer() == 0 ? "CORBA server deactivated" : "Failed to shutdown the ORB server.");
}

}  // namespace

const char* ControllerTestButtonText(ControllerTestButton button)
{
  // The sentinel kControllerTestButtons, and any value outside the enum, fall through to the empty
  // label.
  switch (button) {
  case kTestInitServer: return "Start CORBA Server";
  case kTestConnect: return "Connect";
  case kTestInitialize: return "Initialize";
  case kTestSubscribe: return "Subscribe";
  case kTestStart: return "Start";
  case kTestStop: return "Stop";
  case kTestShutdown: return "Shutdown";
  case kTestStopServer: return "Stop CORBA Server";
  case kTestStopServerAndClose: return "Stop CORBA Server and Close";
  case kControllerTestButtons: break;
  }
  return "";
}

bool ReadGuiCommandWords(const std::string& path, std::vector<std::string>* words)
{
  // The list is cleared first, so a file that fails to open returns false with no words.
  words->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::string word;
  bool inWord = false;
  // Reads bytes in binary mode and splits them on std::isspace. For example, "a  bc\n" gives "a"
  // and "bc". End of file is handled on the same path as whitespace, so a last word with no
  // trailing space is still kept.
  for (int c = in.get();; c = in.get()) {
    if (c == std::char_traits<char>::eof() || std::isspace(c)) {
      if (inWord) {
        words->push_back(word);
        word.clear();
        inWord = false;
        // Reading stops once kGuiCommandMaxWords words are collected, and the rest of the file is
        // ignored.
        if (words->size() == kGuiCommandMaxWords)
          break;
      }
      if (c == std::char_traits<char>::eof())
        break;
      continue;
    }
    inWord = true;
    // Characters past the limit are dropped with the rest of their word.
    if (word.size() < kGuiCommandMaxWordLength)
      word += static_cast<char>(c);
  }
  // True whenever the file opened, even if it held no words.
  return true;
}

bool RunControllerTestButton(ControllerTestButton button, IControllerTestTarget& target,
                             const TestLogLine& log, const std::string& commandFile)
{
  switch (button) {
  case kTestInitServer: {
    log("Initiaslizing ORB");
    std::vector<std::string> words;
    // A missing command file is only logged. InitORB is still called, with the empty list.
    if (!ReadGuiCommandWords(commandFile, &words)) {
      log("Cannot open " + FullPathText(commandFile) + ": the ORB starts with no arguments");
    }
    // A nonzero InitORB result ends the button before the server starts. Otherwise the "active"
    // line follows StartServer whatever StartServer returns.
    if (target.InitORB(words) != 0) {
      log("Failed to initialize the ORB.");
      break;
    }
    log("Activating the GUI CORBA server...");
    target.StartServer();
    log("CORBA server active");
    break;
  }
  case kTestConnect:
    LogResult(target.Connect(), target, log, "Connected to VORLANTIS-Q", "Failed to connect. Reason:");
    break;
  case kTestInitialize:
    LogResult(target.Initialize(), target, log, "VORLANTIS-Q Initialized", "Failed to initialize. Reason:");
    break;
  case kTestSubscribe:
    LogResult(target.Subscribe(), target, log, "Subscribed to VORLANTIS-Q messages",
              "Failed to subscribe for messages. Reason:");
    break;
  case kTestStart:
    LogResult(target.StartRealTime(), target, log, "VORLANTIS-Q scheduler started",
              "Failed to start VORLANTIS-Q. Reason:");
    break;
  case kTestStop:
    log("Attempting to stop VORLANTIS-Q. This might take aminute...");
    LogResult(target.Stop(), target, log, "VORLANTIS-Q scheduler stopped",
              "Failed to stop VORLANTIS-Q. Reason:");
    break;
  case kTestShutdown:
    log("Shtting down VORLANTIS-Q.");
    LogResult(target.Shutdown(false), target, log, "VORLANTIS-Q shut down",
              "Failed to shutdown VORLANTIS-Q. Reason:");
    break;
  case kTestStopServer: StopServer(target, log); break;
  // Both stop calls run before the button reports that the window should close. Every other button
  // returns false.
  case kTestStopServerAndClose:
    StopServer(target, log);
    target.StopServerIfRunning();
    return true;
  case kControllerTestButtons: break;
  }
  return false;
}
