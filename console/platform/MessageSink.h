// Where a message for the operator goes: the project load's faults, the
// launcher's failures, the dialogs' refusals and the command queue's
// reports. In the console a message box shows it (the document's, the
// bring-up output's, the dialogs' prompts); tests record the texts.
//
//   struct Recorder : IMessageSink { void ShowMessage(const std::string& t) override { ... } };
//   CProcessMgr mgr(&recorder);   // "<file>\r\n<reason>" when a start fails
//
// It lives in the platform, the console's lowest layer, so that the
// launcher can report through it; the model, the logic and the widgets
// take it from here.
#pragma once

#include <string>

class IMessageSink
{
public:
  virtual ~IMessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};
