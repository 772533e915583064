/*
 * Sends a dialog's message to its sink when one is given, without its kind, and otherwise to a box
 * of that kind.
 */
#include "DialogMessages.h"

#include "MessageBoxes.h"
#include "MessageSink.h"

void ShowDialogMessage(QWidget* parent, IMessageSink* sink, const std::string& text, MessageKind kind)
{
  if (sink) {
    sink->ShowMessage(text);
    return;
  }
  ShowMessageBox(parent, kind, text);
}
