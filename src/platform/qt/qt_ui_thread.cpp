#include "platform/qt/qt_ui_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace zk46 {

namespace {

bool on_gui_thread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void qt_ui_thread::synchronize(const std::function<void()>& call)
{
    if (on_gui_thread()) {
        call();
        return;
    }
    // Posted like queue(), so the call runs after everything queued before
    // it; BlockingQueuedConnection would do the same but cannot hand back an
    // exception.
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            done = true;
            ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    ran.wait(lock, [&done] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

void qt_ui_thread::queue(std::function<void()> call)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

void qt_ui_thread::serve_until(const std::function<bool()>& done)
{
    // processEvents returns as soon as nothing is pending; the short sleep
    // keeps this from spinning while the worker is busy.
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
}

}  // namespace zk46
