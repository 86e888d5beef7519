#pragma once

#include <QApplication>

#include <exception>
#include <utility>

namespace zk46 {

// Shows what went wrong in a user action; never throws.
void report_exception(const char* what) noexcept;

// Runs the body of a user action: no exception may cross Qt's event loop, so
// whatever it raises is shown as an error box and the program goes on.
template <class F>
void guarded(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        report_exception(e.what());
    } catch (...) {
        report_exception("Unknown error");
    }
}

// The application object, with the last line of defence for exceptions that
// escape an event handler not run through guarded().
class zk46_application final : public QApplication {
public:
    zk46_application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zk46
