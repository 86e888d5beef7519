// Every menu item and button of the main window and of a panel document's
// window, used once as the user uses it, with the program installed as it
// starts: an item connected to nothing, or one whose command ends in one of
// the program's "not there" answers, fails the walk by its menu path.

// The panel document first: the script engine's headers use names that Qt
// makes macros of.
#include "support/panel_site.h"
#include "zk46db/zk46db.h"

#include "app/qt/startup.h"

#include "app/main_form.h"
#include "app/results_form.h"
#include "app/register_db_types.h"
#include "platform/memory_settings.h"
#include "platform/qt/convert.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/usb_transport.h"
#include "support/usb_emulator.h"
#include "table/db_types.h"
#include "table/base_table.h"
#include "table/gendb.h"
#include "util/accelerators.h"
#include "util/folders.h"
#include "views/std_child_window.h"
#include "views/table_grid_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

#include "support/qt/qt_test_main.h"

namespace zk46 {

namespace {

// How many slots a signal of an object reaches: the count QObject keeps for
// its own subclasses, asked through a member pointer.
struct signal_probe : QObject {
    static int receivers_of(const QObject& object, const char* signal)
    {
        return (object.*(&signal_probe::receivers))(signal);
    }
};

// Connections Qt makes itself and that run no command, measured on fresh
// menus and items placed as the program places its own: a menu follows its
// items, a menu bar or parent menu its menus, a tool button its action, an
// action group its members.
struct qt_wiring {
    qt_wiring()
    {
        QMenuBar bar;
        QMenu* top = bar.addMenu(QStringLiteral("top"));
        QMenu* sub = top->addMenu(QStringLiteral("sub"));
        QAction loose(QStringLiteral("loose"));
        sub->addAction(&loose);
        QToolBar tools;
        item_of_menu = signal_probe::receivers_of(*sub->addAction(QStringLiteral("item")), SIGNAL(triggered(bool)));
        item_elsewhere = signal_probe::receivers_of(loose, SIGNAL(triggered(bool)));
        tool_bar_item = signal_probe::receivers_of(*tools.addAction(QStringLiteral("tool")), SIGNAL(triggered(bool)));
        menu_in_bar = signal_probe::receivers_of(*top, SIGNAL(triggered(QAction*)));
        menu_in_menu = signal_probe::receivers_of(*sub, SIGNAL(triggered(QAction*)));
    }

    [[nodiscard]] int of(const QAction& action) const
    {
        int count = action.actionGroup() ? 1 : 0;
        for (QObject* holder : action.associatedObjects()) {
            if (holder == action.parent() && qobject_cast<QMenu*>(holder))
                count += item_of_menu;
            else if (qobject_cast<QMenu*>(holder))
                count += item_elsewhere;
            else if (qobject_cast<QToolBar*>(holder))
                count += tool_bar_item;
        }
        return count;
    }

    [[nodiscard]] int of(const QMenu& menu) const
    {
        for (QObject* holder : menu.menuAction()->associatedObjects())
            if (qobject_cast<QMenuBar*>(holder))
                return menu_in_bar;
        return menu_in_menu;
    }

    int item_of_menu = 0;
    int item_elsewhere = 0;
    int tool_bar_item = 0;
    int menu_in_bar = 0;
    int menu_in_menu = 0;
};

// Whether clicking a button runs a command: a slot on the button or on its group.
bool button_has_command(const QAbstractButton& button)
{
    int count = 0;
    for (const char* signal : {SIGNAL(clicked(bool)), SIGNAL(toggled(bool)), SIGNAL(pressed()), SIGNAL(released())})
        count += signal_probe::receivers_of(button, signal);
    if (const QButtonGroup* group = button.group())
        for (const char* signal : {SIGNAL(buttonClicked(QAbstractButton*)), SIGNAL(idClicked(int)),
                                   SIGNAL(buttonToggled(QAbstractButton*,bool)), SIGNAL(idToggled(int,bool))})
            count += signal_probe::receivers_of(*group, signal);
    return count > 0;
}

// The program's answers for a command that has nothing behind it: a service
// it never installed, a default of the generic document, a missing build.
const QRegularExpression not_there(QStringLiteral(R"(not available|not built|not installed|not created yet|\(yet\))"),
                                   QRegularExpression::CaseInsensitiveOption);

QString plain(QString caption)
{
    return caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// What one item did when used.
struct item_report {
    QString path;
    bool disabled = false;
    QStringList seen;
    QString stub;  // why the item is a stub; empty when it is not
};

// Answers every dialog a command opens: file dialogs and questions are
// cancelled, a box without Cancel is closed by its button. Records what each
// said, and pop-up menus and URLs the commands open.
class dialog_answerer final : public QObject {
    Q_OBJECT

public:
    dialog_answerer()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, &dialog_answerer::poll);
        timer.start();
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open_url");
    }
    ~dialog_answerer() override
    {
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QStringList seen;
    // Forgets what the last command showed: the next shows its dialogs anew.
    void start_item()
    {
        seen.clear();
        last = nullptr;
    }
    // While set, pop-up menus are the walk's own and stay open.
    bool walking_menus = false;

public slots:
    void open_url(const QUrl& url) { seen << QStringLiteral("opens ") + url.toString(); }

private:
    static QString describe(QWidget& widget)
    {
        QString text = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget.metaObject()->className()),
                                                        widget.windowTitle());
        if (auto* box = qobject_cast<QMessageBox*>(&widget))
            return text + QStringLiteral(": ") + box->text();
        QStringList labels;
        for (QLabel* label : widget.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                labels << label->text();
        return labels.isEmpty() ? text : text + QStringLiteral(": ") + labels.join(QStringLiteral(" | "));
    }

    void poll()
    {
        if (!walking_menus) {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                seen << QStringLiteral("pop-up menu");
                popup->close();
                return;
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != last) {
            last = modal;
            seen << describe(*modal);
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
            if (!dialog->isVisible())
                return;
        }
        // A box that cannot be cancelled: its first button.
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        modal->close();
    }

    QTimer timer;
    QPointer<QWidget> last;
};

// What the program shows, taken before and after a command.
struct program_state {
    explicit program_state(TMainForm& main)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && !qobject_cast<QMenu*>(widget) && widget != &main)
                windows << widget;
        frames = main.mdi_area()->subWindowList();
        active = main.mdi_area()->activeSubWindow();
        status = main.statusBar()->currentMessage();
        clipboard = QGuiApplication::clipboard()->text();
        if (ResultsForm && ResultsForm->isVisible())
            results = ResultsForm->windowTitle() + QLatin1Char('\n') + ResultsForm->memo()->toPlainText();
        if (Tgendb* db = main.active_document()) {
            modified = db->modified;
            undo_depth = db->undo_size();
            if (QWidget* view = active ? active->widget() : nullptr)
                image = view->grab().toImage();
        }
    }

    QList<QPointer<QWidget>> windows;
    QList<QMdiSubWindow*> frames;
    QMdiSubWindow* active = nullptr;
    QString status;
    QString clipboard;
    QString results;  // the Results window's caption and lines while it shows
    bool modified = false;
    std::size_t undo_depth = 0;
    QImage image;
};

// Walks the menus and buttons of the program's main window.
class menu_walker {
public:
    explicit menu_walker(TMainForm& main) : main(main) {}

    // Every item of the menu bar, into every sub-menu; File > Close and
    // File > Exit last, since they end the document or the program.
    void walk_menu_bar()
    {
        std::vector<QStringList> leaves;
        for (QAction* menu : main.menuBar()->actions())
            if (menu->isVisible() && menu->menu())
                collect({plain(menu->text())}, leaves);
        std::stable_partition(leaves.begin(), leaves.end(), [](const QStringList& path) {
            return path != QStringList{"File", "Close"} && path != QStringList{"File", "Exit"};
        });
        for (const QStringList& path : leaves)
            use_menu_item(path);
    }

    // Every button of the tool bars.
    void walk_tool_bars()
    {
        for (QToolBar* bar : main.findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                if (!button || !button->isVisible())
                    continue;
                const QString path = QStringLiteral("tool bar > ") + plain(button->text());
                QAction* command = button->defaultAction();
                const bool connected = command ? has_command(*command, {}) : button_has_command(*button);
                use(path, button->isEnabled(), connected, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            }
        }
    }

    // Every push button, radio button and check box of a window.
    void walk_buttons(QWidget& window, const QString& prefix)
    {
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || qobject_cast<QToolButton*>(button))
                continue;
            use(prefix + plain(button->text()), button->isEnabled(), button_has_command(*button),
                [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }
    }

    [[nodiscard]] QStringList stubs() const
    {
        QStringList list;
        for (const item_report& report : reports)
            if (!report.stub.isEmpty())
                list << report.path + QStringLiteral(": ") + report.stub;
        return list;
    }

    [[nodiscard]] QStringList disabled() const
    {
        QStringList list;
        for (const item_report& report : reports)
            if (report.disabled)
                list << report.path;
        return list;
    }

    // One line per item, for the log of a run.
    void print() const
    {
        for (const item_report& report : reports)
            qInfo().noquote() << report.path << "->"
                              << (report.disabled ? QStringLiteral("disabled")
                                                  : report.seen.join(QStringLiteral("; ")));
    }

    dialog_answerer answers;
    std::vector<item_report> reports;
    // When set, only the items it accepts are used.
    std::function<bool(const QString&)> only;
    // The slowest item, in milliseconds.
    qint64 slowest = 0;
    QString slowest_path;

private:
    // The item of that caption; else, for a caption that follows the state
    // (Undo's, a window's in the Window menu), the one item that begins with
    // the same word.
    static QAction* find_item(QMenu& menu, const QString& caption)
    {
        const QString first_word = caption.section(QLatin1Char(' '), 0, 0);
        QList<QAction*> same_start;
        for (QAction* action : menu.actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QString text = plain(action->text());
            if (text == caption)
                return action;
            if (text.section(QLatin1Char(' '), 0, 0) == first_word)
                same_start << action;
        }
        return same_start.size() == 1 ? same_start.front() : nullptr;
    }

    // Opens the menus of a path as the user does, the sub-menus from their
    // parents; the innermost menu, or null when an item is no longer there.
    QMenu* open(const QStringList& menus)
    {
        answers.walking_menus = true;
        QAction* root = nullptr;
        for (QAction* action : main.menuBar()->actions())
            if (action->isVisible() && plain(action->text()) == menus.front())
                root = action;
        if (!root || !root->menu())
            return nullptr;
        main.menuBar()->setActiveAction(root);
        QMenu* menu = root->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000))
            return nullptr;
        for (qsizetype i = 1; i < menus.size(); ++i) {
            QAction* item = find_item(*menu, menus[i]);
            if (!item || !item->menu() || !item->isEnabled())
                return nullptr;
            menu->setActiveAction(item);
            QMenu* sub = item->menu();
            if (!sub->isVisible())
                QTest::keyClick(menu, Qt::Key_Right);
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 1000))
                return nullptr;
            menu = sub;
        }
        return menu;
    }

    void close_menus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        main.menuBar()->setActiveAction(nullptr);
        answers.walking_menus = false;
    }

    void collect(const QStringList& menus, std::vector<QStringList>& leaves)
    {
        QMenu* menu = open(menus);
        if (!menu) {
            // An enabled sub-menu that shows nothing.
            close_menus();
            reports.push_back({menus.join(QStringLiteral(" > ")), false, {}, QStringLiteral("opens no menu")});
            return;
        }
        struct entry {
            QString caption;
            bool is_menu;
            bool enabled;
        };
        std::vector<entry> items;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                items.push_back({plain(action->text()), action->menu() != nullptr, action->isEnabled()});
        check_accelerators(menus.join(QStringLiteral(" > ")), menu->actions());
        close_menus();
        if (items.empty())
            reports.push_back({menus.join(QStringLiteral(" > ")), false, {}, QStringLiteral("opens no menu")});
        for (const entry& item : items) {
            const QStringList path = menus + QStringList{item.caption};
            if (!item.is_menu)
                leaves.push_back(path);
            else if (!item.enabled)
                use(path.join(QStringLiteral(" > ")), false, true, {});
            else
                collect(path, leaves);
        }
    }

    // The items of one menu as it shows: each has an accelerator that no
    // other item of the menu has. Only an item whose every letter and digit
    // another item has taken may go without (the Select menu has more
    // tables than there are letters).
    void check_accelerators(const QString& menu, const QList<QAction*>& actions)
    {
        std::map<QChar, QString> taken;
        QStringList without;
        for (QAction* action : actions) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const std::string caption = action->text().toStdString();
            const std::size_t mark = accelerator_mark(caption);
            const QString item = plain(action->text());
            if (mark == std::string::npos) {
                without << item;
                continue;
            }
            const QChar key = QChar::fromLatin1(caption[mark + 1]).toUpper();
            if (const auto [at, added] = taken.emplace(key, item); !added)
                accelerator_faults << menu + QStringLiteral(" > ") + item + QStringLiteral(": '%1' as on ").arg(key) +
                                          at->second;
        }
        for (const QString& item : without)
            for (const QChar c : item)
                if (c.unicode() < 128 && c.isLetterOrNumber() && !taken.contains(c.toUpper())) {
                    accelerator_faults << menu + QStringLiteral(" > ") + item +
                                              QStringLiteral(": no accelerator, though '%1' is free").arg(c);
                    break;
                }
    }

public:
    // Opens every menu of the menu bar and every sub-menu, using no item.
    void walk_menus_only()
    {
        check_accelerators(QStringLiteral("menu bar"), main.menuBar()->actions());
        std::vector<QStringList> leaves;
        for (QAction* menu : main.menuBar()->actions())
            if (menu->isVisible() && menu->menu())
                collect({plain(menu->text())}, leaves);
    }

    QStringList accelerator_faults;

private:
    // Whether triggering the item runs a command: a slot on the action, on
    // its toggling when it is a check item, or on the menus it sits in.
    [[nodiscard]] bool has_command(QAction& action, const std::vector<QMenu*>& menus) const
    {
        int count = signal_probe::receivers_of(action, SIGNAL(triggered(bool))) - wiring.of(action);
        if (action.isCheckable())
            count += signal_probe::receivers_of(action, SIGNAL(toggled(bool)));
        for (QMenu* menu : menus)
            count += signal_probe::receivers_of(*menu, SIGNAL(triggered(QAction*))) - wiring.of(*menu);
        return count > 0;
    }

public:
    // Uses the item at a menu path, as the walk does.
    void use_menu_item(const QStringList& path)
    {
        const QString name = path.join(QStringLiteral(" > "));
        if (only && !only(name))
            return;
        QStringList menus = path;
        const QString caption = menus.takeLast();
        QMenu* menu = open(menus);
        QAction* item = menu ? find_item(*menu, caption) : nullptr;
        if (!item) {
            close_menus();
            reports.push_back({name, false, {QStringLiteral("gone by its turn")}, {}});
            return;
        }
        const bool connected = has_command(*item, {menu});
        const bool enabled = item->isEnabled();
        if (!enabled) {
            close_menus();
            reports.push_back({name, true, {}, {}});
            return;
        }
        menu->setActiveAction(item);
        use(name, true, connected, [this, menu] {
            answers.walking_menus = false;
            QTest::keyClick(menu, Qt::Key_Return);
        });
        close_menus();
    }

private:
    void use(const QString& path, bool enabled, bool connected, const std::function<void()>& act)
    {
        if (only && !only(path))
            return;
        item_report report{path, !enabled, {}, {}};
        if (!enabled) {
            reports.push_back(report);
            return;
        }
        const program_state before(main);
        answers.start_item();
        QElapsedTimer clock;
        clock.start();
        act();
        QTest::qWait(20);
        if (clock.elapsed() > slowest) {
            slowest = clock.elapsed();
            slowest_path = path;
        }
        report.seen = answers.seen;
        const program_state after(main);
        for (const QPointer<QWidget>& window : after.windows) {
            if (window && !before.windows.contains(window)) {
                report.seen << QStringLiteral("shows %1 \"%2\"").arg(
                    QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
                window->close();
            }
        }
        if (after.frames.size() != before.frames.size())
            report.seen << QStringLiteral("document windows %1 -> %2")
                               .arg(before.frames.size())
                               .arg(after.frames.size());
        else if (after.active != before.active)
            report.seen << QStringLiteral("another document window active");
        if (after.status != before.status)
            report.seen << QStringLiteral("status \"%1\"").arg(after.status);
        if (after.results != before.results && !after.results.isEmpty())
        {
            // The caption and the first line.
            QString shown = after.results.section(QLatin1Char('\n'), 0, 1);
            report.seen << QStringLiteral("Results \"%1\"").arg(shown.replace(QLatin1Char('\n'), QStringLiteral(": ")));
        }
        if (after.clipboard != before.clipboard)
            report.seen << QStringLiteral("clipboard");
        if (after.modified != before.modified || after.undo_depth != before.undo_depth)
            report.seen << QStringLiteral("document changed");
        if (after.active == before.active && after.image != before.image)
            report.seen << QStringLiteral("view changed");
        if (!connected)
            report.stub = QStringLiteral("connected to nothing");
        for (const QString& line : report.seen)
            if (line.contains(not_there))
                report.stub = line;
        reports.push_back(report);
    }

    TMainForm& main;
    const qt_wiring wiring;
};

// The program as it starts, with settings in memory and no panel on the USB
// bus, and a copy of the panel template open.
struct program_stage {
    program_stage()
    {
        store.write_string("DefaultDir", folder.path().toStdString());
        document_path = folder.filePath(QStringLiteral("Site.zk46"));
        QFile::copy(to_qstring(installed_data_dir() + "normal.zk46t"), document_path);
        QFile(document_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        windows = std::make_unique<program_windows>();
        MainForm->resize(1200, 800);
        MainForm->show();
        (void)QTest::qWaitForWindowExposed(MainForm);
        MainForm->first_idle();
        document = MainForm->open_database_file(from_qstring(document_path), false);
    }
    ~program_stage()
    {
        for (QMdiSubWindow* frame : MainForm->mdi_area()->subWindowList())
            delete frame;
        windows.reset();
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
    }

    [[nodiscard]] TStdChildf* window() const
    {
        QMdiSubWindow* frame = MainForm->mdi_area()->activeSubWindow();
        return frame ? qobject_cast<TStdChildf*>(frame->widget()) : nullptr;
    }

    struct registered_types {
        registered_types() { register_db_types(); }
        ~registered_types() { clear_db_types(); }
    };

    test::usb_emulator bus;
    struct transport_restore {
        usb_transport* previous;
        ~transport_restore() { installed_usb_transport.install(previous); }
    } restore{installed_usb_transport.install(&bus)};
    QTemporaryDir folder;
    memory_settings store;
    program_services services{store};
    registered_types types;
    std::unique_ptr<program_windows> windows;
    QString document_path;
    Tgendb* document = nullptr;
};

}  // namespace

class MenuWalkTest : public QObject {
    Q_OBJECT

private slots:
    void aPlantedStubIsNamedByItsPath()
    {
        program_stage stage;
        QVERIFY(stage.document);
        QMenu* window_menu = nullptr;
        for (QAction* action : MainForm->menuBar()->actions())
            if (plain(action->text()) == "Window")
                window_menu = action->menu();
        QVERIFY(window_menu);
        QMenu* planted = window_menu->addMenu(QStringLiteral("Planted"));
        planted->addAction(QStringLiteral("Nothing"));
        planted->addAction(QStringLiteral("Not there"),
                           [] { ui().message_box("The Planted dialog is not available", "ZK46Config", 0); });
        planted->addAction(QStringLiteral("Works"), [] { ui().message_box("Done", "ZK46Config", 0); });
        planted->addMenu(QStringLiteral("Empty"));
        menu_walker walker(*MainForm);
        walker.walk_menu_bar();
        const QStringList stubs = walker.stubs();
        const auto named = [&](const char* path) {
            return std::any_of(stubs.begin(), stubs.end(), [&](const QString& s) { return s.startsWith(path); });
        };
        QVERIFY2(named("Window > Planted > Nothing: connected to nothing"), qPrintable(stubs.join('\n')));
        QVERIFY2(named("Window > Planted > Not there: "), qPrintable(stubs.join('\n')));
        QVERIFY2(named("Window > Planted > Empty: opens no menu"), qPrintable(stubs.join('\n')));
        QVERIFY2(!named("Window > Planted > Works"), qPrintable(stubs.join('\n')));
    }

    // Keys go where the user's keys go: to the modal box while one shows,
    // else to the window that has the keyboard.
    void keysTypedIntoNotesWhileSimulatingAreAllKept()
    {
        program_stage stage;
        QVERIFY(stage.document);
        auto& panel = dynamic_cast<Tzk46db&>(*stage.document);
        test::add_site_account(panel);
        {
            // The walk closes the windows an item opens: the simulation starts as Simulate starts it.
            menu_walker walker(*MainForm);
            walker.use_menu_item({"Select", "Notes"});
            panel.simulate();
        }
        const auto simulation_shown = [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
                return window->isVisible() && window->windowTitle().startsWith(QStringLiteral("ZK46 Script"));
            });
        };
        QVERIFY(simulation_shown());
        QCOMPARE(stage.document->current_table->get_title(), std::string("Notes"));
        auto* notes = stage.window()->findChild<QPlainTextEdit*>(QStringLiteral("Notes"));
        QVERIFY(notes && notes->isVisible());
        MainForm->activateWindow();
        notes->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() == notes);

        const QString typed = QStringLiteral("Typed while simulating");
        qsizetype next = 0;
        qsizetype delivered = 0;
        QTimer keys;
        keys.setInterval(5);
        // Each key from a timer of its own: a box that a key opens runs its
        // loop inside that key's delivery, and the keys after it still come.
        const auto deliver = [notes, &delivered](char key) {
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* target = modal ? (modal->focusWidget() ? modal->focusWidget() : modal) : QApplication::focusWidget();
            QTest::keyClick(target ? target : notes, key);
            ++delivered;
        };
        connect(&keys, &QTimer::timeout, [&] {
            if (next < typed.size()) {
                QTimer::singleShot(0, notes, [deliver, key = typed[next++].toLatin1()] { deliver(key); });
                return;
            }
            // A box still open would keep the test waiting inside it.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        keys.start();
        const bool all_typed = QTest::qWaitFor(
            [&] { return delivered >= typed.size() && !QApplication::activeModalWidget(); }, 5000);
        keys.stop();
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        QVERIFY(all_typed);
        QCOMPARE(notes->toPlainText(), typed);
        QCOMPARE(stage.document->current_table->text_control->text(), from_qstring(typed));
        QVERIFY(!simulation_shown());

        // The box that says so stands beside the window, waiting for nothing.
        QWidget* notice = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == QStringLiteral("MessageDialog"))
                notice = window;
        QVERIFY(notice);
        QVERIFY(!notice->isModal());
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("Message"))->text(),
                 QStringLiteral("The simulator must close for modifications made after it is opened."));
        delete notice;
    }

    void everyMenuItemHasAnAcceleratorOfItsOwn()
    {
        program_stage stage;
        QVERIFY(stage.document);
        // The phasing matrix shown, so that the Edit menu holds its fills too.
        QVERIFY(MainForm->open_database_file(installed_data_dir() + "normal.zk46t", true));
        menu_walker(*MainForm).use_menu_item({"Select", "Phasing Matrix"});
        QCOMPARE(MainForm->active_document()->current_table->get_title(), std::string("Phasing Matrix"));
        menu_walker walker(*MainForm);
        walker.walk_menus_only();
        QVERIFY2(walker.stubs().isEmpty(), qPrintable(walker.stubs().join('\n')));
        QVERIFY2(walker.accelerator_faults.isEmpty(), qPrintable(walker.accelerator_faults.join('\n')));
    }

    void noItemOfThePanelDocumentIsAStub()
    {
        QStringList disabled;
        QStringList refused;
        {
            program_stage stage;
            QVERIFY(stage.document);
            TStdChildf* window = stage.window();
            QVERIFY(window);
            menu_walker walker(*MainForm);
            walker.walk_buttons(*window, QStringLiteral("document window > "));
            walker.walk_tool_bars();
            walker.walk_menu_bar();
            walker.print();
            qInfo().noquote() << "slowest:" << walker.slowest_path << walker.slowest << "ms";
            QVERIFY2(walker.stubs().isEmpty(), qPrintable(walker.stubs().join('\n')));
            // The walk is bounded: no item waits on a device or a dialog.
            QVERIFY2(walker.slowest < 5000, qPrintable(walker.slowest_path));
            disabled = walker.disabled();
            // The template has no account with site configuration access, so
            // whatever checks the configuration first stops there.
            for (const item_report& report : walker.reports)
                if (report.seen.join(' ').contains(QStringLiteral("No account present")))
                    refused << report.path;
        }

        // Again, the items that were disabled, where they act: a second
        // document with its phasing matrix shown and an edit to undo, with
        // the Results and terminal open; both with a site account.
        program_stage again;
        QVERIFY(again.document);
        QVERIFY(MainForm->open_database_file(installed_data_dir() + "normal.zk46t", true));
        QCOMPARE(MainForm->mdi_area()->subWindowList().size(), 2);
        TStdChildf* panel = again.window();
        QVERIFY(panel);
        for (Tgendb* db : open_documents())
            test::add_site_account(dynamic_cast<Tzk46db&>(*db));
        menu_walker(*MainForm).use_menu_item({"Select", "Phasing Matrix"});
        QCOMPARE(MainForm->active_document()->current_table->get_title(), std::string("Phasing Matrix"));
        QTest::keyClick(panel->table_grid(), Qt::Key_Delete);
        ResultsForm->show();
        MainForm->open_terminal(9600);
        menu_walker second(*MainForm);
        second.only = [&](const QString& path) { return disabled.contains(path); };
        // The buttons last: Back leaves the phasing matrix.
        second.walk_menu_bar();
        second.walk_tool_bars();
        second.walk_buttons(*panel, QStringLiteral("document window > "));
        second.print();
        QVERIFY2(second.stubs().isEmpty(), qPrintable(second.stubs().join('\n')));
        const QStringList still = second.disabled();
        qInfo().noquote() << "disabled in both walks:" << still.join(QStringLiteral(", "));
        for (const char* acts : {"Edit > Fill Blank", "Edit > Fill All Out (Evac Only)", "Window > Results",
                                 "Window > Terminal"}) {
            QVERIFY2(disabled.contains(QString::fromLatin1(acts)), acts);
            QVERIFY2(!still.contains(QString::fromLatin1(acts)), acts);
        }

        // Last, what the check refused: the simulation now starts.
        menu_walker third(*MainForm);
        third.only = [&](const QString& path) { return refused.contains(path); };
        third.walk_menu_bar();
        third.print();
        QVERIFY2(third.stubs().isEmpty(), qPrintable(third.stubs().join('\n')));
        QVERIFY2(refused.contains("Check > Simulate"), qPrintable(refused.join(", ")));
        for (const item_report& report : third.reports)
            if (report.path == "Check > Simulate")
                QVERIFY2(report.seen.join(' ').contains("ZK46 Script"), qPrintable(report.seen.join("; ")));
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::MenuWalkTest)
#include "menu_walk_test.moc"
