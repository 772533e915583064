#include "AccessibilityClient.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

// Qt's platform accessibility, declared with the members used here: QtGui
// exports them, but as private API without an installed header. Platforms
// without an accessibility bridge (offscreen among them) all use the base
// class's one instance, whose flag QAccessible::isActive() reads.
class QPlatformAccessibility
{
public:
  void setActive(bool active);
};
class QPlatformIntegration
{
public:
  // Called without the virtual dispatch: the base class's instance.
  QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate
{
public:
  static QPlatformIntegration* platform_integration;
};

namespace {

AccessibilityClient* g_client = nullptr;
constexpr int kBridgeWaitMs = 5000;

QPlatformAccessibility* StandInAccessibility()
{
  QPlatformIntegration* integration = QGuiApplicationPrivate::platform_integration;
  return integration ? integration->accessibility() : nullptr;
}

}  // namespace

AccessibilityClient::AccessibilityClient()
{
  g_client = this;
  const QString platform = QGuiApplication::platformName();
  if (platform == "xcb" || platform == "wayland") {
    // The bridge comes on once it has the accessibility bus's address.
    QDeadlineTimer deadline(kBridgeWaitMs);
    while (!QAccessible::isActive() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } else if (!QAccessible::isActive()) {
    if (QPlatformAccessibility* a = StandInAccessibility()) {
      a->setActive(true);
      m_turnedOn = QAccessible::isActive();
    }
  }
  m_previous = QAccessible::installUpdateHandler(&AccessibilityClient::Read);
}

AccessibilityClient::~AccessibilityClient()
{
  QAccessible::installUpdateHandler(m_previous);
  if (m_turnedOn)
    if (QPlatformAccessibility* a = StandInAccessibility())
      a->setActive(false);
  g_client = nullptr;
}

bool AccessibilityClient::Active() const
{
  return QAccessible::isActive();
}

int AccessibilityClient::Events(QAccessible::Event type) const
{
  const auto it = m_byType.find(type);
  return it == m_byType.end() ? 0 : it->second;
}

void AccessibilityClient::Reset()
{
  m_events = 0;
  m_byType.clear();
}

void AccessibilityClient::Read(QAccessibleEvent* event)
{
  if (!g_client)
    return;
  ++g_client->m_events;
  ++g_client->m_byType[event->type()];
  // What a screen reader asks of the object an event names.
  if (QAccessibleInterface* object = event->accessibleInterface(); object && object->isValid()) {
    (void)object->text(QAccessible::Name);
    (void)object->role();
    (void)object->state();
  }
}
