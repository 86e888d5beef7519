/*
 * Lays out the Signal Builder dialog in Qt and forwards its events to a signal_builder_model,
 * which holds the items, the selection and the editor contents. run_modal() lends the form a model
 * for the length of one exec(); handlers that find no model leave the list and editors alone. An
 * event goes to the model first, and then show_list() and, where needed, show_editors() copy the
 * model's state back into the widgets. Those writes make the widgets signal again, so the updating
 * flag is on meanwhile and the change handlers return early. Closing by OK or Cancel passes
 * through done(), where the model may refuse.
 */
#include "zk46db/signal_builder_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>

namespace zk46 {

// Starts null, and the constructor leaves it so: the form registers itself through
// installed_signal_builder() instead.
TZK46SignalBuilderForm* ZK46SignalBuilderForm = nullptr;

namespace {

constexpr int entry_height = 17;

// The pattern also accepts an empty text, so the handlers can receive "" as the number. It sets no
// upper limit; the range is applied by the model, which hands back a replacement text.
QLineEdit* number_edit(QWidget* parent, const QRect& place)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setGeometry(place);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Two small arrow buttons that step the number in an edit within its range.
QWidget* up_down(QWidget* parent, const QRect& place, QLineEdit& edit, int step, std::uint32_t max)
{
    auto* buttons = new QWidget(parent);
    buttons->setGeometry(place);
    // The lower button takes the remainder of an odd height, leaving no gap: for 21 pixels, half
    // is 10, so up covers 0 to 10 and down gets the other 11.
    const int half = place.height() / 2;
    const struct {
        Qt::ArrowType arrow;
        int top;
        int height;
        int sign;
    } arrows[] = {{Qt::UpArrow, 0, half, 1}, {Qt::DownArrow, half, place.height() - half, -1}};
    for (const auto& a : arrows) {
        auto* button = new QToolButton(buttons);
        button->setArrowType(a.arrow);
        button->setGeometry(0, a.top, place.width(), a.height);
        // Holding the button down repeats clicked, and so the step.
        button->setAutoRepeat(true);
        // The arrows never take the focus, so it stays where it was while they are pressed.
        button->setFocusPolicy(Qt::NoFocus);
        const int moved = a.sign * step;
        // Setting the text fires textChanged, so a step reaches the model by the same path as
        // typing. The edit is also the connection's context object: the connection ends with it,
        // and the captured reference is not used afterwards.
        QObject::connect(button, &QToolButton::clicked, &edit, [&edit, moved, max] {
            edit.setText(to_qstring(signal_builder_model::stepped_number(from_qstring(edit.text()), moved, max)));
        });
    }
    return buttons;
}

QPushButton* button(QWidget* parent, const char* caption, const char* name, const QRect& place)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(place);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
    // then press one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Builds the widgets at fixed positions, connects them, and registers the form as the installed
// view if there is none yet. No model is attached at this point, so signals fired during
// construction change nothing.
TZK46SignalBuilderForm::TZK46SignalBuilderForm(QWidget* parent) : QDialog(parent)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("ZK46SignalBuilderForm"));
    setWindowTitle(QStringLiteral("Signal Builder"));
    QFont face(QStringLiteral("Segoe UI"));
    face.setPixelSize(12);
    setFont(face);
    setFixedSize(770, 449);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setGeometry(8, 16, 457, 369);
    ListBox->setUniformItemSizes(true);

    PanelEntryRepeat = new QWidget(this);
    PanelEntryRepeat->setObjectName(QStringLiteral("PanelEntryRepeat"));
    // Takes the same rectangle as the segment panel below; show_editors() makes at most one of the
    // two visible.
    PanelEntryRepeat->setGeometry(500, 31, 246, 130);
    Label3 = new QLabel(QStringLiteral("Repeat Times:"), PanelEntryRepeat);
    Label3->move(0, 11);
    EditRepeatTimes = number_edit(PanelEntryRepeat, {85, 7, 81, 23});
    EditRepeatTimes->setObjectName(QStringLiteral("EditRepeatTimes"));
    UpDownRepeatTimes =
        up_down(PanelEntryRepeat, {166, 7, 16, 21}, *EditRepeatTimes, 1, signal_builder_model::max_repeat_count);
    CheckBoxForever = new QCheckBox(QStringLiteral("Forever"), PanelEntryRepeat);
    CheckBoxForever->setObjectName(QStringLiteral("CheckBoxForever"));
    CheckBoxForever->setGeometry(86, 34, 97, 17);

    PanelSignalSegment = new QWidget(this);
    PanelSignalSegment->setObjectName(QStringLiteral("PanelSignalSegment"));
    PanelSignalSegment->setGeometry(500, 31, 246, 130);
    Label4 = new QLabel(QStringLiteral("Message:"), PanelSignalSegment);
    Label4->move(0, 11);
    ComboBoxSegmentMessage = new QComboBox(PanelSignalSegment);
    ComboBoxSegmentMessage->setObjectName(QStringLiteral("ComboBoxSegmentMessage"));
    ComboBoxSegmentMessage->setGeometry(85, 7, 145, 23);
    Label6 = new QLabel(QStringLiteral("Period (ms):"), PanelSignalSegment);
    Label6->move(0, 37);
    EditSegmentPeriod = number_edit(PanelSignalSegment, {85, 34, 130, 23});
    EditSegmentPeriod->setObjectName(QStringLiteral("EditSegmentPeriod"));
    // Each press asks for 100 ms more or less, while the repeat count moves by 1.
    UpDownSegmentPeriod =
        up_down(PanelSignalSegment, {215, 34, 16, 21}, *EditSegmentPeriod, 100, signal_builder_model::max_period_ms);
    Label1 = new QLabel(QStringLiteral("Period Constraints (s):"), PanelSignalSegment);
    Label1->move(0, 105);
    EditSegmentPeriodConstraints = new QLineEdit(PanelSignalSegment);
    EditSegmentPeriodConstraints->setObjectName(QStringLiteral("EditSegmentPeriodConstraints"));
    EditSegmentPeriodConstraints->setGeometry(120, 102, 113, 23);
    // Sends the edit's key presses through eventFilter() before the edit handles them.
    EditSegmentPeriodConstraints->installEventFilter(this);

    LabelError = new QLabel(this);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setGeometry(500, 180, 246, 41);
    LabelError->setWordWrap(true);
    LabelError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont error_face(QStringLiteral("Tahoma"));
    error_face.setPixelSize(11);
    LabelError->setFont(error_face);
    LabelError->setStyleSheet(QStringLiteral("color: #ff0000"));

    BtnRepeatAdd = button(this, "Add Repeat Begin", "BtnRepeatAdd", {491, 255, 131, 25});
    BtnRepeatFinish = button(this, "Add Repeat End", "BtnRepeatFinish", {491, 286, 131, 25});
    BtnRepeatBeginInsert = button(this, "Insert Repeat Begin", "BtnRepeatBeginInsert", {491, 317, 131, 25});
    BtnRepeatEndInsert = button(this, "Insert Repeat End", "BtnRepeatEndInsert", {491, 348, 131, 25});
    BtnSegmentAdd = button(this, "Add Segment", "BtnSegmentAdd", {631, 286, 131, 25});
    BtnSegmentInsert = button(this, "Insert Segment", "BtnSegmentInsert", {631, 348, 131, 25});
    BtnDelete = button(this, "Delete", "BtnDelete", {152, 408, 75, 25});
    BtnDeleteAll = button(this, "Delete All", "BtnDeleteAll", {233, 408, 75, 25});
    BtnOK = button(this, "OK", "BtnOK", {547, 408, 75, 25});
    BtnCancel = button(this, "Cancel", "BtnCancel", {628, 408, 75, 25});

    QWidget* const tab_order[] = {ListBox,
                                  EditRepeatTimes,
                                  CheckBoxForever,
                                  ComboBoxSegmentMessage,
                                  EditSegmentPeriod,
                                  EditSegmentPeriodConstraints,
                                  BtnRepeatAdd,
                                  BtnRepeatFinish,
                                  BtnRepeatBeginInsert,
                                  BtnRepeatEndInsert,
                                  BtnSegmentAdd,
                                  BtnSegmentInsert,
                                  BtnDelete,
                                  BtnDeleteAll,
                                  BtnOK,
                                  BtnCancel};
    // setTabOrder() links one pair at a time, so the chain is built from neighbours and must run
    // in array order.
    for (std::size_t i = 1; i < std::size(tab_order); ++i)
        setTabOrder(tab_order[i - 1], tab_order[i]);

    // Selection, not the current row: the list makes its first row current
    // when it takes the focus, which selects nothing.
    connect(ListBox, &QListWidget::itemSelectionChanged, this, [this] { guarded([this] { ListBoxClick(); }); });
    // clicked comes from the user only, not from setChecked(), unlike textChanged and
    // currentIndexChanged below, which also fire when the code fills the widgets.
    connect(CheckBoxForever, &QCheckBox::clicked, this, [this] { guarded([this] { CheckBoxForeverClick(); }); });
    connect(EditRepeatTimes, &QLineEdit::textChanged, this, [this] { guarded([this] { EntryRepeatChange(); }); });
    connect(ComboBoxSegmentMessage, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { EntrySignalSegmentChange(segment_control::message); }); });
    connect(EditSegmentPeriod, &QLineEdit::textChanged, this,
            [this] { guarded([this] { EntrySignalSegmentChange(segment_control::period); }); });
    connect(EditSegmentPeriodConstraints, &QLineEdit::textChanged, this,
            [this] { guarded([this] { EntrySignalSegmentChange(segment_control::constraints); }); });

    using B = signal_builder_model;
    // One row per button that edits the list. The panels flag makes press() refill the editors as
    // well, as Add Segment needs because the new segment becomes the selected one.
    const struct {
        QPushButton* button;
        void (B::*action)();
        bool panels;
    } actions[] = {
        {BtnRepeatAdd, &B::add_repeat_begin, false},     {BtnRepeatFinish, &B::add_repeat_end, false},
        {BtnRepeatBeginInsert, &B::insert_repeat_begin, false}, {BtnRepeatEndInsert, &B::insert_repeat_end, false},
        {BtnSegmentAdd, &B::add_segment, true},          {BtnSegmentInsert, &B::insert_segment, true},
        {BtnDelete, &B::delete_selected, true},          {BtnDeleteAll, &B::delete_all, false},
    };
    for (const auto& a : actions)
        connect(a.button, &QPushButton::clicked, this, [this, a] { guarded([this, a] { press(a.action, a.panels); }); });
    // press_ok() has to come before accept(): accept() runs done(), whose close_query() would
    // otherwise still see OK as not pressed and ask about the changes.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (model)
            model->press_ok();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { guarded([this] { FormHelp(); }); });

    PanelEntryRepeat->hide();
    PanelSignalSegment->hide();
    // The first form keeps the place; a later one does not replace it.
    if (!installed_signal_builder())
        installed_signal_builder() = this;
}

TZK46SignalBuilderForm::~TZK46SignalBuilderForm()
{
    // Only the registered form clears the pointer, so destroying another one leaves the installed
    // view in place.
    if (installed_signal_builder() == this)
        installed_signal_builder() = nullptr;
}

// The model is borrowed, not owned, and must outlive exec(), which blocks until the dialog closes.
// Detaching afterwards keeps later signals from reaching a model that may be gone.
void TZK46SignalBuilderForm::run_modal(signal_builder_model& builder)
{
    set_builder(&builder);
    exec();
    set_builder(nullptr);
}

// Null only detaches; the widgets keep what they last showed.
void TZK46SignalBuilderForm::set_builder(signal_builder_model* builder)
{
    model = builder;
    if (!model)
        return;
    setWindowTitle(to_qstring(model->caption()));
    {
        // clear() and the first addItem() move the current index, and updating is not set here.
        // Without the blocker, filling the choices would be taken as the user picking a message
        // for the selected segment.
        const QSignalBlocker blocker(ComboBoxSegmentMessage);
        ComboBoxSegmentMessage->clear();
        for (const std::string& choice : model->message_choices())
            ComboBoxSegmentMessage->addItem(to_qstring(choice));
    }
    show_list();
    show_editors();
}

// accept() and reject() both end here, so this one place decides about closing. When close_query()
// returns false, QDialog::done() is not called and exec() goes on.
void TZK46SignalBuilderForm::done(int result)
{
    bool closes = true;
    guarded([&] { closes = !model || model->close_query(); });
    if (closes)
        QDialog::done(result);
}

bool TZK46SignalBuilderForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditSegmentPeriodConstraints && event->type() == QEvent::KeyPress) {
        // Keys that type a character; moving the cursor and deleting pass.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Arrow keys carry no text and Delete carries 0x7f, so both pass. Anything above 0x7f is
        // refused before the cast, which could otherwise narrow it to an allowed character.
        // Returning true swallows the key: the edit never sees a typed "é" or a letter the model
        // rejects.
        if (!text.isEmpty() && text.front().unicode() != 0x7f &&
            (text.front().unicode() > 0x7f ||
             !signal_builder_model::constraints_key_allowed(static_cast<char>(text.front().unicode()))))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Runs one model action, then redraws the list even if the action did nothing. The editors are
// refilled only on request; otherwise they keep what they show.
void TZK46SignalBuilderForm::press(void (signal_builder_model::*action)(), bool panels)
{
    if (!model)
        return;
    (model->*action)();
    show_list();
    if (panels)
        show_editors();
}

void TZK46SignalBuilderForm::ListBoxClick()
{
    // show_list() changes the selection itself, and without the updating test that would come back
    // here as a click.
    if (!model || updating)
        return;
    const QList<QListWidgetItem*> chosen = ListBox->selectedItems();
    // An empty selection becomes -1, the model's value for no item.
    model->select(chosen.isEmpty() ? -1 : ListBox->row(chosen.front()));
    show_list();
    show_editors();
}

void TZK46SignalBuilderForm::CheckBoxForeverClick()
{
    EntryRepeatChange();
}

// Serves both the count and the Forever box, handing the model the two values together. If the
// model answers with a text, that replaces the typed one: 70000 is beyond max_repeat_count, so the
// edit goes to 65535.
void TZK46SignalBuilderForm::EntryRepeatChange()
{
    if (!model || updating)
        return;
    const std::optional<std::string> shown =
        model->repeat_changed(CheckBoxForever->isChecked(), from_qstring(EditRepeatTimes->text()));
    if (shown)
        show_text(*EditRepeatTimes, *shown);
    // Asked after repeat_changed(), so that the model has already taken the new state of the check
    // box.
    EditRepeatTimes->setEnabled(model->repeat_count_enabled());
    UpDownRepeatTimes->setEnabled(model->repeat_count_enabled());
    show_list();
}

void TZK46SignalBuilderForm::EntrySignalSegmentChange(segment_control changed)
{
    if (!model || updating)
        return;
    // The model gets the contents of all three controls, plus which of them changed. That lets a
    // newly chosen message supply its own length as the period, while a period typed by hand is
    // kept if in range.
    const std::optional<std::string> shown =
        model->segment_changed(changed, ComboBoxSegmentMessage->currentIndex(),
                               from_qstring(EditSegmentPeriod->text()),
                               from_qstring(EditSegmentPeriodConstraints->text()));
    if (shown)
        show_text(*EditSegmentPeriod, *shown);
    LabelError->setText(to_qstring(model->error_text()));
    show_list();
}

void TZK46SignalBuilderForm::FormHelp()
{
    if (model)
        model->show_help();
}

// Writes without the edit's textChanged being handled as a user change. The old flag is put back
// rather than cleared, so a call made while updating is already on does not switch it off early.
void TZK46SignalBuilderForm::show_text(QLineEdit& edit, const std::string& text)
{
    const bool was_updating = updating;
    updating = true;
    edit.setText(to_qstring(text));
    updating = was_updating;
}

// Brings the rows in line with the model, reusing existing ones instead of rebuilding the list.
// Needs a model; the callers check for it.
void TZK46SignalBuilderForm::show_list()
{
    const bool was_updating = updating;
    updating = true;
    const int count = model->item_count();
    // Surplus rows go from the end: with 5 rows and 3 items, rows 4 and 3 are removed. takeItem()
    // hands ownership to the caller, hence the delete.
    while (ListBox->count() > count)
        delete ListBox->takeItem(ListBox->count() - 1);
    const QPalette colours = ListBox->palette();
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* entry = ListBox->item(i);
        if (!entry) {
            // Constructing the item with the list as parent appends it, and as the loop runs
            // upwards it lands exactly at row i.
            entry = new QListWidgetItem(ListBox);
            entry->setSizeHint(QSize(0, entry_height));
        }
        entry->setText(to_qstring(model->entry_text(i)));
        // A missing message is red unless selected, which shows the highlight.
        const bool missing = model->is_missing(i);
        // Rows are reused, so the empty brush matters: it removes the red left by an earlier item
        // at this row.
        entry->setBackground(missing ? QBrush(QColor(255, 0, 0)) : QBrush());
        entry->setForeground(missing ? colours.color(QPalette::WindowText) : QBrush());
    }
    // For -1 this leaves no current row, and clearSelection() then drops any highlight that
    // remains. The resulting itemSelectionChanged is ignored because updating is on.
    ListBox->setCurrentRow(model->selected());
    if (model->selected() < 0)
        ListBox->clearSelection();
    updating = was_updating;
}

// Fills the visible panel from the model; with builder_panel::none both are hidden. The segment's
// three controls are set one after another, and without the updating flag the first would send the
// model the new message along with the old period and constraints.
void TZK46SignalBuilderForm::show_editors()
{
    const bool was_updating = updating;
    updating = true;
    PanelEntryRepeat->setVisible(model->panel() == builder_panel::repeat);
    PanelSignalSegment->setVisible(model->panel() == builder_panel::segment);
    LabelError->setText(to_qstring(model->error_text()));
    if (model->panel() == builder_panel::repeat) {
        EditRepeatTimes->setText(to_qstring(model->repeat_count_text()));
        CheckBoxForever->setChecked(model->repeat_forever());
        EditRepeatTimes->setEnabled(model->repeat_count_enabled());
        UpDownRepeatTimes->setEnabled(model->repeat_count_enabled());
    } else if (model->panel() == builder_panel::segment) {
        // An index of -1 leaves the box with no choice shown, for a message that is not among the
        // choices.
        ComboBoxSegmentMessage->setCurrentIndex(model->segment_message_index());
        EditSegmentPeriod->setText(to_qstring(model->segment_period_text()));
        EditSegmentPeriodConstraints->setText(to_qstring(model->segment_constraints_text()));
    }
    updating = was_updating;
}

}  // namespace zk46
