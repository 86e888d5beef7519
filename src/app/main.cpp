#include "app/db_type.h"
#include "app/main_form.h"
#include "app/qt/qt_ui.h"
#include "app/qt/startup.h"
#include "app/util/command_line.h"
#include "platform/qt/guarded.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_settings.h"
#include "table/base_table.h"

#include <QApplication>

#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    // Window placement relies on X11 positions; under Wayland this runs through XWayland.
    setenv("QT_QPA_PLATFORM", "xcb", 0);

    zk46::zk46_application app(argc, argv);
    zk46::init_application(app);
    zk46::set_program_arguments(argc, argv);
    zk46::ignore_profile_locks = zk46::has_switch("/!lk");

    zk46::qt_ui ui;
    zk46::install_ui(&ui);
    zk46::qt_settings settings;
    zk46::install_settings(&settings);
    zk46::qt_clipboard clipboard;
    zk46::install_clipboard(&clipboard);

    try {
        zk46::register_db_types();
    } catch (const std::exception& e) {
        zk46::report_exception(e.what());
        return 1;
    }

    {
        zk46::startup_forms forms;
        zk46::MainForm->show();
        QApplication::exec();
    }
    zk46::clear_db_types();
    return 0;
}
