#include "GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>
#include <utility>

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

// Qt's event queue orders what the poster did before a post with the posted
// call, but through locks that a ThreadSanitizer build does not see (Qt is
// not built with it). The hand-over is told to it on the address of the
// call object: each object is released once made (Qt moves the call into
// its queue on the poster's thread, so the object in the queue is released
// when that move makes it), and acquired before it is read, on the thread
// that runs or drops it, so that each call is ordered after its own post
// alone. Being ordered so, the function's pointer needs no atomic.
class PostedCall
{
public:
  explicit PostedCall(std::function<void()> fn) : m_fn(new std::function<void()>(std::move(fn))) { Made(); }
  PostedCall(PostedCall&& other) noexcept : m_fn(other.Take()) { Made(); }
  PostedCall(const PostedCall&) = delete;
  PostedCall& operator=(const PostedCall&) = delete;
  PostedCall& operator=(PostedCall&&) = delete;
  // A call dropped unrun (its object gone) is freed on the thread that
  // drops it.
  ~PostedCall() { delete Take(); }

  void operator()()
  {
    if (std::function<void()>* fn = Take()) {
      const std::unique_ptr<std::function<void()>> owned(fn);
      (*owned)();
    }
  }

private:
  void Made()
  {
#ifdef VLQ_TSAN
    __tsan_release(this);
#endif
  }
  std::function<void()>* Take()
  {
#ifdef VLQ_TSAN
    __tsan_acquire(this);
#endif
    return std::exchange(m_fn, nullptr);
  }

  std::function<void()>* m_fn;
};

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
  QMetaObject::invokeMethod(o, PostedCall(std::move(fn)), Qt::QueuedConnection);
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
