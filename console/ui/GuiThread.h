// The one way for another thread to reach the console's widgets: PostToGui
// queues a function that the GUI thread runs from its event loop. Widgets
// are touched only on the GUI thread; the message loop (its window steps,
// each awaited), the bring-up worker (progress lines, boxes, the state it
// ends in) and the command queue (its failures) hand their work over
// through here. The observation thread and the ORB threads post nothing:
// the one writes the link series that the window reads, the others queue
// each message for the message loop. README.md ("Threads") maps every
// thread of the console and of the record store: what it writes, what it
// reads and how it hands work on.
//
//   InstallGuiThread();                      // once, on the GUI thread, after the QApplication
//   PostToGui([line] { g_pComponentView->AddMessage(line); });   // from any thread
#pragma once

#include <functional>

// Makes the calling thread (the QApplication's) the GUI thread.
void InstallGuiThread();
// True on the GUI thread.
bool IsGuiThread();
// Queues fn to run on the GUI thread, also when called there (it then runs
// later, from the event loop). Dropped when no GUI thread is installed.
void PostToGui(std::function<void()> fn);
// Runs fn at once on the GUI thread, else queues it.
void RunOnGui(std::function<void()> fn);
