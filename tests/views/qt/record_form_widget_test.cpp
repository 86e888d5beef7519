/*
 * Checks the form that shows one table row as a set of controls, using a zone table with columns
 * of many kinds. The stage fills three rows, sets an in-memory grid's current row to 2 and builds
 * the form on both; the form takes its row from the grid whenever refresh() is called. The tests
 * work the controls and read the cells, the undo description and the shared edit box, or change
 * the table and read the controls. Grid rows count from 1, with the header at 0, and table rows
 * from 0, so grid row 2 is table row 1.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "support/memory_views.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "table/column_def.h"
#include "views/multi_edit_widget.h"
#include "views/record_form_widget.h"
#include "views/std_child_window.h"

#include <memory>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// The values serve as indexes into zone_columns, so both lists have to keep the same order.
enum : int { c_zone, c_name, c_level, c_fitted, c_mode, c_volume, c_remarks, c_spare, c_site, c_password, c_kind };

// The null pointer ends the list and is no choice itself: the Mode box gets three buttons.
const char* const modes[] = {"Alarm", "Bell", "Buzzer", nullptr};
const char* const kinds[] = {"Panel", "Repeater", nullptr};

// The number in flags limits what a cell holds. For Zone Name it is a length, 12 characters; for
// Volume it is the highest value, so that 3 gives a drop-down list of four entries, 0 to 3.
constexpr column_def zone_columns[] = {
    {.name = "Zone", .type = ft_int, .flags = cf_key | 600, .group = "Zone"},
    {.name = "Zone Name", .type = ft_string, .flags = 12, .form_width = 120},
    {.name = "Level", .type = ft_int, .flags = 99},
    {.name = "Fitted", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Volume", .type = ft_int, .flags = cf_dropdown | 3},
    {.name = "Remarks", .type = ft_string, .flags = cf_multiline | 40, .group = "More"},
    {.name = "Spare", .type = ft_bool, .flags = 1},
    {.name = "Site", .type = ft_string, .flags = cf_none | 8},
    {.name = "Password", .type = ft_string, .flags = cf_password | 8},
    {.name = "Kind", .type = ft_choice, .choices = kinds, .flags = cf_dropdown, .form_width = 90},
};

// A zone table whose Spare column says "Disabled" on its last row and whose
// Site link leads nowhere it can go on row 2.
class zone_table final : public test::test_table {
public:
    zone_table() : test_table("Zones", zone_columns, 3) {}
    std::string get_cell_text(int col, int row) override
    {
        // Table row 2 is the last one, grid row 3.
        if (col == c_spare && row == 2)
            return "Disabled";
        return test_table::get_cell_text(col, row);
    }
    int get_cell_lock(int col, int row) override
    {
        if (col == c_site && row == 2)
            return lock_not_applicable;
        return test_table::get_cell_lock(col, row);
    }
    // Only notes the table row, so a test can tell whether a link was followed and from where.
    void goto_related_table(int col, int row) override { related_visits.push_back(row); }
    bool set_cell_text(std::string_view text, int col, int row) override
    {
        // While refusing is set the base class is not called at all, so the cell keeps its value
        // and the caller gets false.
        return !refusing && test_table::set_cell_text(text, col, row);
    }
    void on_cell_edit_done(int col, int row) override { ++edits_done; }
    std::vector<int> related_visits;
    bool refusing = false;
    int edits_done = 0;
};

// Stands in for the main window around the form. Only the two hint calls leave a trace; the other
// calls do nothing or return null.
class recording_host final : public Tdocument_host {
public:
    void set_status_text(const std::string& text) override {}
    void select_tab(QWidget*) override {}
    void remove_tab(QWidget*) override {}
    QLineEdit* edit_box() const override { return nullptr; }
    QWidget* active_document_window() const override { return nullptr; }
    void show_status_hint(const std::string& text) override { hints.push_back(text); }
    void set_hint_at_cursor(bool on) override { at_cursor = on; }
    std::vector<std::string> hints;
    bool at_cursor = false;
};

struct form_stage {
    form_stage()
    {
        for (int r = 0; r < 3; ++r) {
            zones.set_cell_value(r + 1, c_zone, r);
            zones.set_cell_text("Zone " + std::to_string(r + 1), c_name, r);
            zones.set_cell_text("S" + std::to_string(r + 1), c_site, r);
        }
        zones.key_column = c_zone;
        zones.set_grid(&grid);
        zones.show_in_grid(false);
        // Set before the form is refreshed below, so the form opens on table row 1, Zone 2.
        grid.current_row = 2;
        form = std::make_unique<TRecordForm>(&window, window, zones, host);
        window.resize(400, 300);
        form->resize(400, 300);
        window.show();
        form->show();
        form->refresh();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // The table was given the address of the stage's grid, so it is detached before the members
    // are destroyed.
    ~form_stage() { zones.set_grid(nullptr); }

    template <class Widget>
    Widget* field(int col) const
    {
        // The cast gives null when the column's control is of another class, so a plain QVERIFY on
        // the result also checks which kind of control was made.
        return qobject_cast<Widget*>(form->field(col));
    }

    test::scripted_ui ui;
    test::memory_cell_editor_box box;
    test::memory_grid grid;
    test::test_document db;
    // db owns the table and this is only a reference to it, so db has to be declared first.
    zone_table& zones = db.add<zone_table>();
    recording_host host;
    QWidget window;
    // The form is also a child widget of window. Being declared after it, the form is destroyed
    // first and leaves its parent; the other way round it would be deleted twice.
    std::unique_ptr<TRecordForm> form;
};

}  // namespace

class RecordFormWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void everyColumnKindHasItsControlWhereTheLayoutPutsIt()
    {
        form_stage stage;
        QVERIFY(stage.field<QLineEdit>(c_zone));
        QVERIFY(stage.field<TMultiEdit>(c_name));
        // Zone Name and Remarks share a control class; cf_multiline is what makes the difference
        // here.
        QVERIFY(!stage.field<TMultiEdit>(c_name)->is_multi_line());
        QVERIFY(stage.field<QLineEdit>(c_level));
        QVERIFY(stage.field<QCheckBox>(c_fitted));
        QVERIFY(stage.field<QGroupBox>(c_mode));
        QVERIFY(stage.field<QComboBox>(c_volume));
        QVERIFY(stage.field<TMultiEdit>(c_remarks)->is_multi_line());
        QVERIFY(stage.field<QLabel>(c_site));
        QCOMPARE(stage.field<QLineEdit>(c_password)->echoMode(), QLineEdit::Password);
        QVERIFY(stage.field<TFormViewComboBox>(c_kind));
        // Holds the widgets against the layout the form itself reports, so no coordinates have to
        // be written down here.
        for (const Tform_field& f : stage.form->layout().fields) {
            QWidget* w = stage.form->field(f.col);
            QCOMPARE(w->pos(), QPoint(f.x, f.y));
            // A link's label need not have the layout's size, so only its position is compared.
            if (f.control != Tform_control::link)
                QCOMPARE(w->size(), QSize(f.width, f.height));
            QCOMPARE(stage.form->label(f.col) != nullptr, f.has_label);
        }
        // A group box and a check box carry the column's name themselves, while a text field has
        // it in a separate label.
        QCOMPARE(stage.field<QGroupBox>(c_mode)->title(), QStringLiteral("Mode"));
        QCOMPARE(stage.field<QCheckBox>(c_fitted)->text(), QStringLiteral("Fitted"));
        QCOMPARE(stage.form->label(c_name)->text(), QStringLiteral("Zone Name"));
    }

    void showsTheRowUnderTheGridLine()
    {
        form_stage stage;
        QCOMPARE(stage.field<QLineEdit>(c_zone)->text(), QStringLiteral("2"));
        QVERIFY(stage.field<QLineEdit>(c_zone)->isReadOnly());
        QCOMPARE(stage.field<TMultiEdit>(c_name)->text(), std::string("Zone 2"));
        QCOMPARE(stage.field<QLabel>(c_site)->text(), QStringLiteral("S2"));
        // Mode was never set in this row, so the first choice, Alarm, is the checked one.
        const QList<QRadioButton*> buttons = stage.field<QGroupBox>(c_mode)->findChildren<QRadioButton*>();
        QCOMPARE(buttons.size(), 3);
        QVERIFY(buttons[0]->isChecked());
        QCOMPARE(stage.field<QComboBox>(c_volume)->count(), 4);
        QCOMPARE(stage.field<QComboBox>(c_volume)->currentText(), QStringLiteral("0"));

        // Moving the grid's row is not enough by itself; the form follows on refresh().
        stage.grid.current_row = 3;
        stage.form->refresh();
        QCOMPARE(stage.field<TMultiEdit>(c_name)->text(), std::string("Zone 3"));
        // "Disabled" stands where the Spare box was.
        QVERIFY(stage.field<QCheckBox>(c_spare)->isHidden());
        // The cell's text is not a yes or no in this row, so a label with the word takes the place
        // of the check box.
        QLabel* word = stage.form->word_label(c_spare);
        QVERIFY(word && word->isVisible());
        QCOMPARE(word->text(), QStringLiteral("Disabled"));
        QCOMPARE(word->pos(), stage.field<QCheckBox>(c_spare)->pos());
        // Not applicable: the link greys and a click goes nowhere.
        QTest::mouseClick(stage.field<QLabel>(c_site), Qt::LeftButton);
        QVERIFY(stage.zones.related_visits.empty());

        // On the header line nothing changes.
        stage.grid.current_row = 0;
        // This changes the row the form showed last, table row 2. Had refresh() read it again, the
        // field would say Other.
        stage.zones.set_cell_text("Other", c_name, 2);
        stage.form->refresh();
        QCOMPARE(stage.field<TMultiEdit>(c_name)->text(), std::string("Zone 3"));
    }

    void controlsStoreIntoTheCellWithUndo()
    {
        form_stage stage;
        // A blank false bool is a check box that can be ticked.
        QCheckBox* fitted = stage.field<QCheckBox>(c_fitted);
        QVERIFY(fitted->isVisible());
        QTest::mouseClick(fitted, Qt::LeftButton);
        QCOMPARE(stage.zones.get_cell_text(c_fitted, 1), std::string("Yes"));
        QCOMPARE(stage.db.get_undo_description(), std::string("Toggle"));

        // The buttons come in the order of modes, so index 2 is Buzzer.
        stage.field<QGroupBox>(c_mode)->findChildren<QRadioButton*>()[2]->click();
        QCOMPARE(stage.zones.get_cell_text(c_mode, 1), std::string("Buzzer"));
        QCOMPARE(stage.db.get_undo_description(), std::string("Multichoice"));

        QComboBox* volume = stage.field<QComboBox>(c_volume);
        volume->setCurrentIndex(2);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
        // test sends it itself.
        emit volume->activated(2);
        QCOMPARE(stage.zones.get_cell_value(c_volume, 1), 2);

        TMultiEdit* name = stage.field<TMultiEdit>(c_name);
        name->setFocus();
        name->moveCursor(QTextCursor::End);
        // With these six keys the name is "Zone 2 North", exactly the 12 characters the column
        // allows, so none of the seven letters typed next gets in.
        QTest::keyClicks(name, " North");
        QCOMPARE(stage.zones.get_cell_text(c_name, 1), std::string("Zone 2 North"));
        QCOMPARE(stage.db.get_undo_description(), std::string("Typing"));
        // The column's length limit holds in the field.
        QTest::keyClicks(name, "ABCDEFG");
        QCOMPARE(name->text(), std::string("Zone 2 North"));

        // The keys typed in one go make a single undo step: one undo takes off the whole " North".
        stage.zones.undo();
        stage.form->refresh();
        QCOMPARE(name->text(), std::string("Zone 2"));
        // Two steps, newest first: the volume, then the mode.
        stage.zones.undo();
        stage.zones.undo();
        stage.form->refresh();
        QCOMPARE(stage.zones.get_cell_text(c_mode, 1), std::string("Alarm"));
        QVERIFY(stage.field<QGroupBox>(c_mode)->findChildren<QRadioButton*>()[0]->isChecked());
        stage.zones.undo();
        stage.form->refresh();
        QVERIFY(!fitted->isChecked());
    }

    void leavingAnEditEndsTheEditAndALinkLeadsToItsRow()
    {
        form_stage stage;
        TMultiEdit* name = stage.field<TMultiEdit>(c_name);
        name->setFocus();
        QTest::keyClicks(name, "X");
        // The key is already stored in the cell, but the edit counts as done only when the focus
        // leaves the field, and then once.
        QCOMPARE(stage.zones.edits_done, 0);
        stage.field<QLineEdit>(c_level)->setFocus();
        QCOMPARE(stage.zones.edits_done, 1);
        // The cursor stands at the start when the field is entered this way, so X lands in front.
        QCOMPARE(stage.zones.get_cell_text(c_name, 1), std::string("XZone 2"));
        QCOMPARE(stage.form->mirrored(), stage.form->field(c_level));

        QTest::mouseClick(stage.field<QLabel>(c_site), Qt::LeftButton);
        // Grid row 2 is reported as table row 1.
        QCOMPARE(stage.zones.related_visits, std::vector<int>{1});
        // Following the link also makes its column the current one; logical_column() turns the
        // grid's column number into the table's.
        QCOMPARE(stage.zones.logical_column(stage.zones.current_col), c_site);
    }

    void refusedNumberBeepsAndShowsTheStoredValue()
    {
        form_stage stage;
        QLineEdit* level = stage.field<QLineEdit>(c_level);
        level->setFocus();
        // The digits have to replace the number shown, not extend it.
        level->selectAll();
        QTest::keyClicks(level, "50");
        QCOMPARE(stage.zones.get_cell_value(c_level, 1), 50);
        // From here on the table turns down each store, so the 7 is dropped from the field, which
        // goes back to the 50 still in the cell.
        stage.zones.refusing = true;
        QTest::keyClicks(level, "7");
        QCOMPARE(stage.ui.beeps, 1);
        QCOMPARE(level->text(), QStringLiteral("50"));
        // Switched off again so that the x below can only be stopped by the column's own key
        // filter.
        stage.zones.refusing = false;
        // Letters the column does not take never reach the field.
        QTest::keyClicks(level, "x");
        QCOMPARE(level->text(), QStringLiteral("50"));
        QCOMPARE(stage.zones.get_cell_value(c_level, 1), 50);
    }

    void enteringAFieldMirrorsItInTheSharedEditBox()
    {
        form_stage stage;
        stage.field<TMultiEdit>(c_name)->setFocus();
        QCOMPARE(stage.box.content, std::string("Zone 2"));
        QVERIFY(!stage.box.read_only);
        // The box takes over the column's limit of 12 characters, so it cannot hold more than the
        // cell.
        QCOMPARE(stage.box.max_length, 12);
        QCOMPARE(stage.form->mirrored(), stage.form->field(c_name));
        QCOMPARE(stage.zones.logical_column(stage.zones.current_col), c_name);

        // Typing in the shared edit box goes through the field into the cell.
        stage.form->take_edit_box_text("Lobby");
        QCOMPARE(stage.field<TMultiEdit>(c_name)->text(), std::string("Lobby"));
        QCOMPARE(stage.zones.get_cell_text(c_name, 1), std::string("Lobby"));

        // A password field empties, masks the box and stores nothing on leaving.
        stage.zones.set_cell_text("secret", c_password, 1);
        stage.form->refresh();
        stage.field<QLineEdit>(c_password)->setFocus();
        QVERIFY(stage.box.masked);
        QCOMPARE(stage.box.content, std::string());
        // The field is emptied on entry, so the stored password does not show, not even by its
        // length.
        QCOMPARE(stage.field<QLineEdit>(c_password)->text(), QString());
        stage.field<QCheckBox>(c_fitted)->setFocus();
        // The password field was left empty; storing that would have wiped the password.
        QCOMPARE(stage.zones.get_cell_text(c_password, 1), std::string("secret"));
        // Any other field leaves the box empty and read-only.
        QVERIFY(stage.box.read_only);
        QCOMPARE(stage.box.content, std::string());
        // A check box has no text to mirror, so the link to the shared box is given up.
        QVERIFY(!stage.form->mirrored());
    }

    void choiceListShowsTheRelatedRowsNotes()
    {
        form_stage stage;
        constexpr column_def site_columns[] = {
            {.name = "Site", .type = ft_string, .flags = 12},
            {.name = "Notes", .type = ft_string, .flags = 40},
        };
        test::test_table sites("Sites", site_columns, 2);
        // The key column supplies the list's entries and the notes column the hint for each.
        sites.key_column = 0;
        sites.notes_column = 1;
        sites.set_cell_text("North", 0, 0);
        sites.set_cell_text("By the gate", 1, 0);
        sites.set_cell_text("South", 0, 1);
        stage.zones.related = &sites;
        stage.zones.related_column = c_kind;
        // The related table was set after the form was built. The list is filled again here, now
        // with the sites instead of the two entries of kinds.
        stage.form->refresh();
        auto* kind = stage.field<TFormViewComboBox>(c_kind);
        QCOMPARE(kind->related(), static_cast<Tbase_table*>(&sites));
        QCOMPARE(kind->itemText(0), QStringLiteral("North"));
        emit kind->highlighted(0);
        // South has no notes, so an empty hint is sent, which replaces the one for North.
        emit kind->highlighted(1);
        QCOMPARE(stage.host.hints, (std::vector<std::string>{"By the gate", ""}));
    }

    void wideFormScrollsInASmallWindow()
    {
        form_stage stage;
        // The name field alone is 120 pixels wide, so the form cannot fit and needs both scroll
        // bars.
        stage.form->resize(120, 80);
        QVERIFY(stage.form->horizontalScrollBar()->maximum() > 0);
        QVERIFY(stage.form->verticalScrollBar()->maximum() > 0);
        stage.form->focus_column(c_spare);
        QVERIFY(stage.form->field(c_spare)->hasFocus());
        // Giving a column the focus also scrolls it into view.
        QVERIFY(stage.form->verticalScrollBar()->value() > 0);
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::RecordFormWidgetTest)
#include "record_form_widget_test.moc"
