/*
 * Checks calls handed from a worker thread to the thread running the test, which plays the GUI
 * thread. The service is created first and then reached through installed_ui_thread(). Where there
 * is a worker, the GUI thread serves its calls until an atomic flag is set, and only then joins
 * it.
 */
#include "platform/qt/qt_ui_thread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zk46 {

class QtUiThreadTest : public QObject {
    Q_OBJECT

private slots:
    void workerCallsRunOnTheGuiThreadInOrder()
    {
        qt_ui_thread service;
        QThread* gui = QThread::currentThread();
        // Needs no lock: the worker only hands over the calls, and the pushes themselves run on
        // the GUI thread.
        std::vector<std::string> ran;
        std::atomic<bool> finished{false};
        bool waited_on_gui = false;
        std::thread worker([&] {
            installed_ui_thread().queue([&] { ran.push_back("first"); });
            installed_ui_thread().synchronize([&] {
                waited_on_gui = QThread::currentThread() == gui;
                ran.push_back("waited");
            });
            installed_ui_thread().queue([&] { ran.push_back("last"); });
            finished = true;
        });
        // A join that keeps serving: the worker's waiting call must not hang it.
        installed_ui_thread().serve_until([&] { return finished.load(); });
        worker.join();
        // The last queued call may still be pending when the flag is seen, so one more round of
        // events runs it.
        QCoreApplication::processEvents();
        QVERIFY(waited_on_gui);
        QCOMPARE(ran, (std::vector<std::string>{"first", "waited", "last"}));
    }

    void aFailingCallReachesTheWorker()
    {
        qt_ui_thread service;
        std::atomic<bool> finished{false};
        std::string caught;
        std::thread worker([&] {
            try {
                installed_ui_thread().synchronize([] { throw std::runtime_error("box failed"); });
            } catch (const std::exception& e) {
                caught = e.what();
            }
            // Set after the catch, so the flag is raised on the failing path too and serve_until
            // can end.
            finished = true;
        });
        installed_ui_thread().serve_until([&] { return finished.load(); });
        worker.join();
        QCOMPARE(caught, std::string("box failed"));
    }

    void onTheGuiThreadACallRunsAtOnce()
    {
        qt_ui_thread service;
        int runs = 0;
        installed_ui_thread().synchronize([&] { ++runs; });
        // No events are processed in between, so the call must have run before synchronize
        // returned.
        QCOMPARE(runs, 1);
    }
};

}  // namespace zk46

QTEST_GUILESS_MAIN(zk46::QtUiThreadTest)
#include "qt_ui_thread_test.moc"
