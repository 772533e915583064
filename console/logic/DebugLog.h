// Progress lines of the running system: each goes to debug.log in the
// working directory ("\n" then the line, so the file begins with an empty
// line and its last line has no line break after it; the file is opened and
// closed within each call) and, when asked, to the control panel's message
// list. Callable from any thread: calls are serialised, and the panel line
// goes through the panel sink, which the window side makes reach the GUI
// thread. The sink is set and called under the same lock. In the console
// every line comes from the window thread (the message handler's steps,
// the frame's close); Setup CORBA and Start empties the run directory's
// debug.log on the bring-up worker, under the same lock, before any message
// is handled.
//
//   SetDebugLogPanel([](const std::string& line) { PostToGui([=] { panel->AddMessage(line); }); });
//   DebugLog("NOWSIM cycle ended", 1);
#pragma once

#include <functional>
#include <string>

constexpr const char* kDebugLogFile = "debug.log";

// Installs the sink of the lines meant for the control panel (empty: none).
void SetDebugLogPanel(std::function<void(const std::string&)> sink);

// Appends the line to debug.log and, when toPanel is 1, hands it to the
// panel sink first. A file that cannot be opened drops the line silently.
void DebugLog(const std::string& text, int toPanel);

// Empties the log at path (Setup CORBA and Start: debug.log of the run
// directory), serialised with the lines. False when it cannot be written.
bool EmptyDebugLog(const std::string& path = kDebugLogFile);
