#include "app/qt/startup.h"

#include "app/change_entry_form.h"
#include "table/db_types.h"
#include "app/qt/document_windows.h"
#include "app/main_form.h"
#include "app/qt/qt_ui.h"
#include "app/qt/network_file_host.h"
#include "app/qt/transfer_windows.h"
#include "platform/qt/qt_ui_thread.h"
#include "sim/script_run_window.h"
#include "util/command_line.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "util/allocator_settings.h"
#include "util/program.h"
#include "util/scoped_value.h"
#include "app/progress_cancel_form.h"
#include "app/results_form.h"
#include "comms/password_form.h"
#include "comms/select_panel_form.h"
#include "comms/terminal_form.h"
#include "comms/tq3_data_file_form.h"
#include "comms/tq3_prog_form.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"
#include "platform/cups_printers.h"
#include "platform/qt/qt_audio_output.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_print_dialog.h"
#include "platform/qt/qt_settings.h"
#include "table/base_table.h"
#include "views/text_entry_form.h"
#include "zk46db/audio_player.h"
#include "zk46db/playing_audio_form.h"
#include "zk46db/signal_builder_form.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QTimer>

#include <clocale>
#include <cstdlib>
#include <exception>

namespace zk46 {

void init_application(QApplication& app)
{
    QApplication::setApplicationName(QString::fromUtf8(program_name));
    QApplication::setOrganizationName(QStringLiteral("Ostervan"));
    // No display name: Qt would append it to every window title, the main
    // window's "ZK46Config - [document]" included.

    // The dialogs are laid out for Tahoma 8 pt at 96 pixels per inch; these
    // faces have near enough the same metrics.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    app.setFont(font);
    QApplication::setWindowIcon(QIcon(to_qstring(join_path(installed_data_dir(), "zk46config.svg"))));

    // QApplication takes the user's locale; numbers in files and on screen
    // always use '.', so LC_NUMERIC goes back to "C" once Qt has started.
    std::setlocale(LC_NUMERIC, "C");
}

template <class Form>
void startup_forms::create(Form*& global)
{
    auto form = std::make_unique<Form>();
    global = form.get();
    created.push_back({std::move(form), [&global] { global = nullptr; }});
}

startup_forms::startup_forms()
{
    create(MainForm);
    create(TextEntry);
    create(Terminalf);
    create(ResultsForm);
    create(ChangeEntry);
    create(FPassword);
    create(ProgressCancelForm);
    create(FTQ3Prog);
    create(TQ3DataFile);
    create(ZK46SignalBuilderForm);
    create(FSelectPanel);
    create(PlayingAudioForm);
    // The dialogs open centred on the main window. They stay top-level
    // windows without a parent: disabling the main window during a transfer
    // would disable a child, the Progress dialog's Cancel included. The
    // terminal keeps its own saved placement.
    for (const entry& e : created) {
        if (e.form.get() != MainForm && e.form.get() != Terminalf)
            keep_centred_on(*e.form, *MainForm);
    }
    install_document_windows(*MainForm);
}

startup_forms::~startup_forms()
{
    uninstall_document_windows();
    while (!created.empty()) {
        created.back().form.reset();
        created.back().forget();
        created.pop_back();
    }
}

struct program_services::parts {
    explicit parts(settings_store& store) : settings_installed(settings.scoped(store)) {}

    qt_ui dialogs;
    decltype(ui)::scope ui_installed{ui, dialogs};
    decltype(settings)::scope settings_installed;
    qt_clipboard desktop_clipboard;
    decltype(clipboard)::scope clipboard_installed{clipboard, desktop_clipboard};
    qt_ui_thread ui_thread;
    cups_printers printer_list;
    decltype(printers)::scope printers_installed{printers, printer_list};
    qt_print_dialog print_choice;
    decltype(print_dialog)::scope print_dialog_installed{print_dialog, print_choice};
    // Outlives the forms, the "Playing Audio" dialog among them.
    qt_audio_output speaker;
    Tscoped_value<audio_output*> speaker_installed{installed_audio().output, &speaker};
};

program_services::program_services(settings_store& store) : installed(std::make_unique<parts>(store)) {}

program_services::~program_services() = default;

struct program_windows::parts {
    // Every panel document opened from here on gets its run window.
    Tscript_run_window_maker run_windows;
    decltype(simulation_maker)::scope run_windows_installed{simulation_maker, run_windows};
    startup_forms forms;
    main_transfer_host transfers;
    main_network_file_host network_files;
};

program_windows::program_windows() : installed(std::make_unique<parts>()) {}

program_windows::~program_windows() = default;

int run_program(int argc, char** argv, void (*register_types)())
{
    apply_allocator_settings();
    // Window placement relies on X11 positions; under Wayland this runs through XWayland.
    setenv("QT_QPA_PLATFORM", "xcb", 0);

    zk46_application app(argc, argv);
    init_application(app);
    set_program_arguments(argc, argv);
    ignore_profile_locks = has_switch("/!lk");

    qt_settings user_settings;
    const program_services services(user_settings);

    try {
        register_types();
    } catch (const std::exception& e) {
        report_exception(e.what());
        return 1;
    }

    int code = 0;
    {
        const program_windows windows;
        MainForm->show();
        // The first idle event: the main window is on screen and the loop runs.
        QTimer::singleShot(0, MainForm, [] { MainForm->first_idle(); });
        code = QApplication::exec();
        // A transfer still running is cancelled; its worker may still wait
        // for the windows, so they stay until it has gone.
        transfer_runner().shutdown();
    }
    clear_db_types();
    return code;
}

}  // namespace zk46
