// Accessibility as a screen reader has it, for the tests and benchmarks of
// the console's widgets: with a client of the accessibility bus attached,
// Qt's widgets send their accessibility events, and the client reads the
// object of each (its name, role and state), which makes Qt build the
// accessible interface of that object, a list's line for instance.
//
//   AccessibilityClient client;          // accessibility on, events read and counted
//   if (!client.Active()) return Fail("accessibility could not be turned on");
//   ... work on the widgets ...
//   int n = client.Events();
//
// Under the offscreen platform (and any platform without a bridge of its
// own), accessibility is turned on in Qt's stand-in platform accessibility,
// which nothing else turns on. Under xcb (and wayland) the platform's bridge
// to the accessibility bus turns it on, and the client waits up to 5 s for
// that: it needs a D-Bus session whose org.a11y.Bus runs (its GetAddress
// starts it) and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 when no screen reader
// is enabled, for instance
//
//   dbus-run-session -- sh -c 'dbus-send --session --dest=org.a11y.Bus
//       /org/a11y/bus org.a11y.Bus.GetAddress &&
//       QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 DISPLAY=:91 message_list_bench'
//   (the sh command on one line)
//
// The client then takes the events in place of the platform's bridge. One
// client at a time, on the GUI thread, after the QApplication; its end
// turns accessibility off again when it turned it on.
#pragma once

#include <QAccessible>
#include <map>

class AccessibilityClient
{
public:
  AccessibilityClient();
  ~AccessibilityClient();
  AccessibilityClient(const AccessibilityClient&) = delete;
  AccessibilityClient& operator=(const AccessibilityClient&) = delete;

  // Accessibility is on and the events reach this client.
  bool Active() const;
  // Events read since the start or the last Reset, in all and of one type.
  int Events() const { return m_events; }
  int Events(QAccessible::Event type) const;
  void Reset();

private:
  static void Read(QAccessibleEvent* event);

  QAccessible::UpdateHandler m_previous = nullptr;
  bool m_turnedOn = false;
  int m_events = 0;
  std::map<QAccessible::Event, int> m_byType;
};
