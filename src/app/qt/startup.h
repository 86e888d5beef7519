#pragma once

#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QWidget;

namespace zk46 {

// The whole program: the application, the installed interfaces, the document
// types that register_types enters, the start-up forms, the first idle event
// once the main window shows, and the message loop. The exit code.
int run_program(int argc, char** argv, void (*register_types)());

// Title, icon, fonts, UTF-8 and the '.' decimal separator, whatever the locale.
void init_application(QApplication& app);

// The forms that exist for the whole run, created in a fixed order (the main
// window first, so it is the application's main window) and kept in their
// global pointers; destroyed in reverse order.
class startup_forms {
public:
    startup_forms();
    ~startup_forms();
    startup_forms(const startup_forms&) = delete;
    startup_forms& operator=(const startup_forms&) = delete;

    struct entry {
        std::unique_ptr<QWidget> form;
        std::function<void()> forget;  // clears the form's global pointer
    };
    [[nodiscard]] const std::vector<entry>& forms() const { return created; }

private:
    template <class Form>
    void create(Form*& global);

    std::vector<entry> created;
};

}  // namespace zk46
