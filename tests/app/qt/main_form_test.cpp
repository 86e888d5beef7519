/*
 * Checks the main window: recent file items, document tabs, window arrangement, the change of an
 * old port setting, captions, and when the transfer button is enabled. Each test gets its own
 * settings store in memory, installed before it runs and replaced by the earlier one afterwards.
 * The form reads its settings while it is built, so tests write them first and create the form
 * second. Window commands are triggered through their menu items, so the menu wiring is tested
 * along with the result.
 */
#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "table/db_types.h"
#include "platform/memory_settings.h"
#include "support/qt/qt_test_main.h"
#include "table/gendb.h"

namespace zk46 {

namespace {

// Finds the item by its exact text, including the "&" of the shortcut. A caption that matches
// nothing triggers nothing, and the geometry checks after the call then fail.
void run_window_item(TMainForm& form, const QString& caption)
{
    for (QAction* item : form.Window1->actions())
        if (item->text() == caption)
            item->trigger();
}

// A shown main window of a known size and its document area.
struct window_stage {
    TMainForm form;
    QMdiArea* mdi = nullptr;

    // The form is shown at a fixed size so that the document area has a real size before windows
    // are placed in it.
    window_stage()
    {
        form.resize(800, 600);
        form.show();
        mdi = form.mdi_area();
    }
    // The area owns the new window. It is returned unshown, so the caller decides whether it
    // starts normal or maximised.
    QMdiSubWindow* add() { return mdi->addSubWindow(new QWidget); }
};

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Installing null is a way to get hold of the store in use: install returns the one it
        // replaces. DefaultDir is copied from it so that the form finds the same folder setting.
        previous = settings.install(nullptr);
        store = std::make_unique<memory_settings>();
        store->write_string("DefaultDir", previous->read_string("DefaultDir", ""));
        settings.install(store.get());
    }
    // Restored after every test, so the global does not keep pointing at a store that the next
    // init will destroy.
    void cleanup() { settings.install(previous); }

    void recentItemsFollowTheStoredList()
    {
        store->write_string("File1", "/a/x.zk46");
        store->write_string("File3", "/b/A&B.zk46");
        TMainForm form;
        QVERIFY(form.recent_items[0]->isVisible());
        // The item shows the bare file name and keeps the full path as its data. The free second
        // place gives a hidden item, not a gap in the numbering.
        QCOMPARE(form.recent_items[0]->text(), QStringLiteral("x.zk46"));
        QCOMPARE(form.recent_items[0]->data().toString(), QStringLiteral("/a/x.zk46"));
        QVERIFY(!form.recent_items[1]->isVisible());
        // A single "&" would mark a shortcut letter in a menu, so it is doubled to be shown as
        // itself.
        QCOMPARE(form.recent_items[2]->text(), QStringLiteral("A&&B.zk46"));

        // Seven paths go into six places: /n6 ends up first, /n1 last, and /n0 has dropped out
        // together with the stored ones.
        for (int i = 0; i < 7; ++i)
            form.add_recent_file("/n" + std::to_string(i));
        QCOMPARE(form.recent().back(), std::string("/n1"));
        QCOMPARE(form.recent_items[0]->text(), QStringLiteral("n6"));
    }

    void tabBarShowsWithTheSecondWindow()
    {
        TMainForm form;
        QWidget a;
        QWidget b;
        QTabBar* bar = form.tab_bar();
        form.add_tab(&a, "/d/one.zk46");
        QCOMPARE(bar->count(), 1);
        QCOMPARE(bar->tabText(0), QStringLiteral("one.zk46"));
        // The form is never shown in this test, so isVisibleTo is asked instead of isVisible,
        // which would be false in any case.
        QVERIFY(!bar->isVisibleTo(&form));
        form.add_tab(&b, "/d/A&B.zk46");
        QCOMPARE(bar->count(), 2);
        QVERIFY(bar->isVisibleTo(&form));
        // A newly added tab becomes the current one without a call to select_tab.
        QCOMPARE(bar->currentIndex(), 1);
        QCOMPARE(bar->tabText(1), QStringLiteral("A&&B.zk46"));
        form.select_tab(&a);
        QCOMPARE(bar->currentIndex(), 0);
        form.rename_tab(&a, "/d/renamed.zk46");
        QCOMPARE(bar->tabText(0), QStringLiteral("renamed.zk46"));
        form.remove_tab(&a);
        QCOMPARE(bar->count(), 1);
        QCOMPARE(bar->tabText(0), QStringLiteral("A&&B.zk46"));
        QVERIFY(!bar->isVisibleTo(&form));
        // Empties the bar completely, then adds the first widget again: nothing may remain from
        // its earlier, renamed tab.
        form.remove_tab(&b);
        form.add_tab(&a, "/d/again.zk46");
        QCOMPARE(bar->count(), 1);
        QCOMPARE(bar->tabText(0), QStringLiteral("again.zk46"));
    }

    void tilingHorizontallyStacksTheWindowsAndVerticallyPutsThemSideBySide()
    {
        window_stage stage;
        TMainForm& form = stage.form;
        QMdiArea* mdi = stage.mdi;
        QMdiSubWindow* a = stage.add();
        QMdiSubWindow* b = stage.add();
        a->show();
        // One window starts maximised because tiling has to restore it first; a maximised window
        // would go on covering the area.
        b->showMaximized();
        const QRect area = mdi->viewport()->rect();

        run_window_item(form, QStringLiteral("Tile &Horizontally"));
        QVERIFY(!b->isMaximized());
        QCOMPARE(a->geometry().width(), area.width());
        QCOMPARE(b->geometry().width(), area.width());
        QCOMPARE(a->geometry().top(), 0);
        // The bottom of a QRect is top plus height minus one, so windows that touch differ by one:
        // a bottom of 299 puts the next top at 300.
        QCOMPARE(b->geometry().top(), a->geometry().bottom() + 1);
        QCOMPARE(b->geometry().bottom(), area.bottom());

        run_window_item(form, QStringLiteral("Tile &Vertically"));
        QCOMPARE(a->geometry().height(), area.height());
        QCOMPARE(b->geometry().height(), area.height());
        QCOMPARE(a->geometry().left(), 0);
        QCOMPARE(b->geometry().left(), a->geometry().right() + 1);
        QCOMPARE(b->geometry().right(), area.right());
    }

    // Maximised windows too: minimising the active one must not leave the
    // next one maximised in its place.
    void minimizeAllThenArrangeAllLinesTheWindowsAlongTheBottom()
    {
        window_stage stage;
        TMainForm& form = stage.form;
        QMdiArea* mdi = stage.mdi;
        QMdiSubWindow* a = stage.add();
        QMdiSubWindow* b = stage.add();
        QMdiSubWindow* c = stage.add();
        a->showMaximized();
        b->showMaximized();
        c->showMaximized();
        mdi->setActiveSubWindow(c);

        run_window_item(form, QStringLiteral("&Minimize All"));
        // Lets window state changes that are still queued take effect before the states are read.
        QApplication::processEvents();
        for (QMdiSubWindow* sub : {a, b, c})
            QVERIFY(sub->isMinimized());

        run_window_item(form, QStringLiteral("&Arrange All"));
        const QRect area = mdi->viewport()->rect();
        for (QMdiSubWindow* sub : {a, b, c}) {
            QVERIFY(sub->isMinimized());
            QCOMPARE(sub->geometry().bottom(), area.bottom());
        }
        // The minimised windows stand side by side from the left edge, in the order they were
        // added.
        QCOMPARE(a->geometry().left(), 0);
        QCOMPARE(b->geometry().left(), a->geometry().right() + 1);
        QCOMPARE(c->geometry().left(), b->geometry().right() + 1);
    }

    void oldPortNumberBecomesAPortName()
    {
        // Building a form is enough to turn the number 3 into "COM3". The form lives in a block of
        // its own, so it is gone before the store is read.
        store->write_int("CommsPort", 3);
        { TMainForm form; }
        QCOMPARE(store->read_string("CommsPortStr", ""), std::string("COM3"));

        // When a name is already stored it wins: the number 4 must not replace "COM5".
        store->write_string("CommsPortStr", "COM5");
        store->write_int("CommsPort", 4);
        { TMainForm form; }
        QCOMPARE(store->read_string("CommsPortStr", ""), std::string("COM5"));

        memory_settings empty;
        empty.write_string("DefaultDir", store->read_string("DefaultDir", ""));
        settings.install(&empty);
        // Port 0 gives no name, so the key must stay absent. This needs a fresh store, since the
        // first one already holds a name.
        empty.write_int("CommsPort", 0);
        { TMainForm form; }
        QVERIFY(!empty.contains("CommsPortStr"));
        // empty is a local object, so the global is pointed back at the test's store before it
        // goes out of scope.
        settings.install(store.get());
    }

    void captionsAndFlags()
    {
        store->write_int("CompressFiles", 1);
        TMainForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("ZK46Config"));
        QCOMPARE(form.Manual1->text(), QStringLiteral("ZK46Config Manual"));
        QVERIFY(form.CompressFiles->isChecked());
        // The stored flag has to reach both the menu item and the global that other code reads.
        QVERIFY(compress_files);
        QVERIFY(advanced_mode);
        QCOMPARE(main_edit_box, form.EditBox);
    }

    void transferButtonNeedsADocumentWindow()
    {
        TMainForm form;
        Tgendb windowless;
        current_db = &windowless;
        // The button is updated by idle and not by assigning current_db, so each change below
        // needs another call. A current document without a window is not enough to enable it.
        form.idle();
        QVERIFY(!form.TransferButton->isEnabled());
        windowless.window = reinterpret_cast<Twindow_view*>(&form);  // any non-null window will do
        form.idle();
        QVERIFY(form.TransferButton->isEnabled());
        // form was declared first and so is destroyed after windowless. Both pointers are cleared
        // now, so that nothing refers to the document once it is gone.
        windowless.window = nullptr;
        current_db = nullptr;
        form.idle();
        QVERIFY(!form.TransferButton->isEnabled());
    }

private:
    // Owns the store that is installed during a test, while previous is only borrowed and handed
    // back.
    std::unique_ptr<memory_settings> store;
    settings_store* previous = nullptr;
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::MainFormTest)
#include "main_form_test.moc"
