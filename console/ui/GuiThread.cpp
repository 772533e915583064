#include "GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#define VLQ_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VLQ_TSAN 1
#endif
#endif
#ifdef VLQ_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// The object on the GUI thread whose event loop runs the posted functions.
std::atomic<QObject*> g_guiObject{nullptr};

}  // namespace

void InstallGuiThread()
{
  if (g_guiObject.load())
    return;
  auto* object = new QObject(QCoreApplication::instance());
  QObject::connect(object, &QObject::destroyed, [] { g_guiObject.store(nullptr); });
  g_guiObject.store(object);
}

bool IsGuiThread()
{
  QObject* o = g_guiObject.load();
  return o && QThread::currentThread() == o->thread();
}

void PostToGui(std::function<void()> fn)
{
  QObject* o = g_guiObject.load();
  if (!o || !fn)
    return;
  // Qt's event queue orders what the poster did before the call with the
  // call, but with locks a ThreadSanitizer build does not see (Qt is not
  // built with it): the hand-over is told to it on the call's own address,
  // so that only this call is ordered after this post.
  auto call = std::make_shared<std::function<void()>>(std::move(fn));
#ifdef VLQ_TSAN
  __tsan_release(call.get());
#endif
  QMetaObject::invokeMethod(
      o,
      [call] {
#ifdef VLQ_TSAN
        __tsan_acquire(call.get());
#endif
        (*call)();
      },
      Qt::QueuedConnection);
}

void RunOnGui(std::function<void()> fn)
{
  if (IsGuiThread()) {
    if (fn)
      fn();
  } else {
    PostToGui(std::move(fn));
  }
}
