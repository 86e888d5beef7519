#pragma once

#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QWidget;

namespace zk46 {

class settings_store;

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

// What the program installs before its document types register: the user
// interface services, the settings store given, the clipboard, the UI thread,
// printers, the print dialog and the sound output. Each stays installed for
// the object's lifetime. Tests of the whole program build the same, with
// settings of their own.
class program_services {
public:
    explicit program_services(settings_store& store);
    ~program_services();
    program_services(const program_services&) = delete;
    program_services& operator=(const program_services&) = delete;

private:
    struct parts;
    std::unique_ptr<parts> installed;
};

// What the program installs once its document types are registered: the
// panel documents' run windows, the start-up forms, and where transfers and
// a network's panel files land. The main window is built but not shown.
class program_windows {
public:
    program_windows();
    ~program_windows();
    program_windows(const program_windows&) = delete;
    program_windows& operator=(const program_windows&) = delete;

private:
    struct parts;
    std::unique_ptr<parts> installed;
};

}  // namespace zk46
