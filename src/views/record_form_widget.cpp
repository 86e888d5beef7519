/*
 * Builds one Qt control per laid-out column and keeps them in step with the table's current row.
 * Signals and filtered events lead through field_change or field_exit to field_changed, which
 * stores the input; refresh then reads the row back into the controls. While form_busy is set, the
 * code itself is writing to the controls and field_change ignores their signals. mirrored_edit is
 * the edit that the shared edit box currently shows, and editor_frozen marks text arriving from
 * that box. Both controls and form_layout.fields are indexed by model column.
 */
#include "views/record_form_widget.h"

#include "platform/qt/combo.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/grid_flags.h"
#include "util/scoped_flag.h"
#include "views/multi_edit_widget.h"
#include "views/std_child_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace zk46 {

namespace {

constexpr int hint_margin = 20;
constexpr int canvas_margin = 5;
// Radio buttons inside their group: below the caption, one line each.
constexpr int radio_left = 8;
constexpr int radio_top = 16;
constexpr int radio_line = 16;
const char* const column_property = "form_col";

// Text widths as the form's controls show them.
class widget_metrics final : public Tform_metrics {
public:
    // The resolution is kept at 1 or more because label_width divides by it.
    explicit widget_metrics(const QWidget& widget) : font(widget.font()), dpi(std::max(widget.logicalDpiX(), 1)) {}

    int label_width(std::string_view caption) const override
    {
        // Layout positions assume 96 pixels per inch, so a caption measuring 90 pixels on a
        // 144-pixel-per-inch screen counts as 60.
        return font.horizontalAdvance(to_qstring(caption)) * 96 / dpi;
    }
    int text_width(std::string_view text) const override { return font.horizontalAdvance(to_qstring(text)); }

private:
    QFontMetrics font;
    int dpi;
};

QColor qt_colour(Tcolour colour, const QPalette& palette)
{
    // A system colour is looked up in the application's palette; one without a case here becomes
    // the ordinary edit background.
    if (!is_system_colour(colour))
        return {red_of(colour), green_of(colour), blue_of(colour)};
    switch (system_colour_index(colour)) {
    case sys_button_face: return palette.color(QPalette::Button);
    case sys_button_shadow: return palette.color(QPalette::Dark);
    case sys_highlight: return palette.color(QPalette::Highlight);
    default: return palette.color(QPalette::Base);
    }
}

// The cell's colour behind the control's text.
void set_background(QWidget& widget, Tcolour colour)
{
    QPalette colours = widget.palette();
    const QColor wanted = qt_colour(colour, QApplication::palette());
    // An unchanged colour leaves the palette alone, which spares the widget a palette change on
    // every refresh.
    if (colours.color(QPalette::Base) == wanted)
        return;
    colours.setColor(QPalette::Base, wanted);
    widget.setPalette(colours);
}

std::string edit_text(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return from_qstring(line->text());
    if (const auto* multi = qobject_cast<const TMultiEdit*>(widget))
        return multi->text();
    return {};
}

void set_edit_text(QWidget* widget, const std::string& text)
{
    // Setting an equal text is skipped because QLineEdit::setText would move the cursor to the end
    // and drop the selection and undo history, even though nothing changed.
    if (edit_text(widget) == text)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(to_qstring(text));
    else if (auto* multi = qobject_cast<TMultiEdit*>(widget))
        multi->set_text(text);
}

bool is_read_only(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly();
    if (const auto* multi = qobject_cast<const TMultiEdit*>(widget))
        return multi->isReadOnly();
    // Anything that is not an edit counts as read-only.
    return true;
}

void set_read_only(QWidget* widget, bool read_only)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setReadOnly(read_only);
    else if (auto* multi = qobject_cast<TMultiEdit*>(widget))
        multi->setReadOnly(read_only);
}

}  // namespace

// The choice list.

TFormViewComboBox::TFormViewComboBox(QWidget* parent, Tdocument_host& window_host) : QComboBox(parent), host(window_host)
{
    connect(this, &QComboBox::highlighted, this, [this](int index) { guarded([&] { show_notes_of(index); }); });
}

void TFormViewComboBox::showPopup()
{
    // While the list is open, hints about the highlighted row appear at the cursor, so the box's
    // own tool tip is put aside until hidePopup restores it.
    if (related_table) {
        saved_tool_tip = toolTip();
        setToolTip(QString());
        host.set_hint_at_cursor(true);
    }
    QComboBox::showPopup();
}

void TFormViewComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!related_table)
        return;
    host.show_status_hint({});
    host.set_hint_at_cursor(false);
    setToolTip(saved_tool_tip);
}

void TFormViewComboBox::show_notes_of(int index)
{
    if (!related_table || index < 0)
        return;
    // An entry's text is the key of a row in the related table. Without such a row, or without a
    // notes column, the hint is emptied so that the previous entry's notes do not linger.
    const int row = related_table->find_row_by_key_text(from_qstring(itemText(index)));
    const int notes = related_table->get_notes_column();
    if (row >= 0 && notes != -1) {
        host.show_status_hint(related_table->get_cell_text(notes, row));
        return;
    }
    host.show_status_hint({});
    // An empty hint ends hints at the cursor; the list is still open.
    host.set_hint_at_cursor(true);
}

// The form.

TRecordForm::TRecordForm(QWidget* parent, QWidget& window, Tbase_table& table, Tdocument_host& window_host)
    : QScrollArea(parent), form_table(table), host(window_host), document_window(window)
{
    setObjectName(QStringLiteral("FormBox"));
    setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size computed by the layout, and the area scrolls over it rather than
    // squeezing it to fit.
    setWidgetResizable(false);
    horizontalScrollBar()->setTracking(true);
    hide();
    // Kept set during construction so that signals from controls being set up are not taken for
    // user input.
    Tscoped_flag busy(form_table.form_busy);
    build();
}

TRecordForm::~TRecordForm() = default;

void TRecordForm::build()
{
    canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("FormCanvas"));
    form_layout = lay_out_record_form(form_table, widget_metrics(*this));
    // Sized once before the loop, which holds references to its elements. Columns without a
    // control keep an empty entry, so field() returns null for them.
    controls.resize(form_layout.fields.size());

    QFont heading_font(QStringLiteral("Arial"));
    heading_font.setPointSize(10);
    heading_font.setBold(true);
    for (const Tform_heading& heading : form_layout.headings) {
        auto* label = new QLabel(to_qstring(heading.text), canvas);
        label->setFont(heading_font);
        // The height follows the font in use rather than the 14 pixels the layout reckons with, so
        // the text is not clipped.
        label->setGeometry(heading.x, heading.y, form_heading_width, label->sizeHint().height());
    }

    for (const Tform_field& field : form_layout.fields) {
        if (field.control == Tform_control::none)
            continue;
        Tcontrol& control = controls[static_cast<std::size_t>(field.col)];
        QWidget* widget = make_control(field, control);
        control.widget = widget;
        // This property leads events back to their column: column_of reads it, and eventFilter
        // ignores widgets without it.
        widget->setProperty(column_property, field.col);
        widget->installEventFilter(this);
        if (field.control == Tform_control::link) {
            // A link gets no fixed size, because refresh_field fits it to its text each time.
            widget->move(field.x, field.y);
        } else {
            widget->move(field.x, field.y);
            widget->setFixedSize(field.width, field.height);
        }
        if (field.has_label) {
            control.label = new QLabel(to_qstring(field.caption), canvas);
            control.label->move(field.label_x, field.label_y);
            control.label->adjustSize();
            control.label->setBuddy(widget);
        }
    }
    // setWidget takes ownership of the canvas, so the controls created on it are destroyed along
    // with the form.
    canvas->resize(form_layout.width + canvas_margin, form_layout.height + canvas_margin);
    setWidget(canvas);
}

QWidget* TRecordForm::make_control(const Tform_field& field, Tcontrol& control)
{
    const int col = field.col;
    const QString caption = to_qstring(field.caption);
    // The handler captures the column by value and is copied into each connection, since it has to
    // outlive this call.
    const auto on_change = [this, col](QWidget* widget) {
        guarded([&] { field_change(col, widget); });
    };
    switch (field.control) {
    case Tform_control::choice_box: {
        auto* box = new TFormViewComboBox(canvas, host);
        // activated comes only from a choice made by the user, unlike currentIndexChanged, which
        // refresh_field would also set off.
        connect(box, &QComboBox::activated, this, [box, on_change] { on_change(box); });
        return box;
    }
    case Tform_control::number_box: {
        auto* box = new QComboBox(canvas);
        connect(box, &QComboBox::activated, this, [box, on_change] { on_change(box); });
        return box;
    }
    case Tform_control::radio_group: {
        auto* group = new QGroupBox(caption, canvas);
        // The group starts without buttons; refresh_radio_group makes them once the row's choices
        // are known.
        control.buttons = new QButtonGroup(group);
        connect(control.buttons, &QButtonGroup::idClicked, this, [group, on_change] { on_change(group); });
        return group;
    }
    case Tform_control::check_box: {
        auto* box = new QCheckBox(caption, canvas);
        connect(box, &QCheckBox::clicked, this, [box, on_change] { on_change(box); });
        return box;
    }
    case Tform_control::number_edit: {
        auto* edit = new QLineEdit(canvas);
        // Number fields are narrow: "Disabled" fits only without the style's inner margin.
        edit->setTextMargins(-2, 0, -2, 0);
        // textChanged also fires when the program sets the text, so the form's own writes to an
        // edit need form_busy set unless they are meant to be stored.
        connect(edit, &QLineEdit::textChanged, this, [edit, on_change] { on_change(edit); });
        return edit;
    }
    case Tform_control::link: {
        auto* link = new QLabel(canvas);
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        link->setAutoFillBackground(true);
        return link;
    }
    case Tform_control::text_edit:
    case Tform_control::none: break;
    }
    // Passwords use a QLineEdit even if the column is multi-line, because it can mask its text.
    if (field.password) {
        auto* edit = new QLineEdit(canvas);
        edit->setEchoMode(QLineEdit::Password);
        // A length of 0 stands for no limit, but QLineEdit would take it literally and accept no
        // text at all.
        if (field.max_length > 0)
            edit->setMaxLength(field.max_length);
        connect(edit, &QLineEdit::textChanged, this, [edit, on_change] { on_change(edit); });
        return edit;
    }
    auto* edit = new TMultiEdit(canvas, field.multi_line);
    edit->set_max_length(field.max_length);
    connect(edit, &QPlainTextEdit::textChanged, this, [edit, on_change] { on_change(edit); });
    return edit;
}

// Columns out of range, including the -1 from column_of, give null, which the accessors below pass
// on.
const TRecordForm::Tcontrol* TRecordForm::control_at(int col) const
{
    if (col < 0 || col >= static_cast<int>(controls.size()))
        return nullptr;
    return &controls[static_cast<std::size_t>(col)];
}

QWidget* TRecordForm::field(int col) const
{
    const Tcontrol* control = control_at(col);
    return control ? control->widget : nullptr;
}

QLabel* TRecordForm::label(int col) const
{
    const Tcontrol* control = control_at(col);
    return control ? control->label : nullptr;
}

QLabel* TRecordForm::word_label(int col) const
{
    const Tcontrol* control = control_at(col);
    return control ? control->word : nullptr;
}

int TRecordForm::column_of(const QObject* widget) const
{
    const QVariant col = widget ? widget->property(column_property) : QVariant();
    return col.isValid() ? col.toInt() : -1;
}

bool TRecordForm::is_edit(const QWidget* widget) const
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const TMultiEdit*>(widget);
}

bool TRecordForm::is_password(int col) const
{
    return col >= 0 && col < static_cast<int>(form_layout.fields.size()) &&
           form_layout.fields[static_cast<std::size_t>(col)].password;
}

// Showing the row.

void TRecordForm::refresh(QWidget* skip)
{
    // Without a model row, as on the header line, the controls keep what they last showed.
    const int row = form_row(form_table);
    if (row < 0)
        return;
    Tscoped_flag busy(form_table.form_busy);
    for (const Tform_field& field : form_layout.fields)
        if (field.control != Tform_control::none)
            refresh_field(field, controls[static_cast<std::size_t>(field.col)], row, skip);
}

void TRecordForm::set_tooltip_if_wider(QWidget* widget, const std::string& text, int width)
{
    const QString shown = to_qstring(text);
    // The tool tip is removed again once the text fits.
    widget->setToolTip(widget->fontMetrics().horizontalAdvance(shown) > width ? shown : QString());
}

void TRecordForm::refresh_field(const Tform_field& field, Tcontrol& control, int row, QWidget* skip)
{
    const Tform_field_state state = read_form_field(form_table, field, row);
    QWidget* widget = control.widget;
    switch (field.control) {
    case Tform_control::choice_box:
    case Tform_control::number_box: {
        auto* box = static_cast<QComboBox*>(widget);
        if (auto* choices = qobject_cast<TFormViewComboBox*>(box)) {
            // The margin allows for the arrow and frame: a box 100 pixels wide gets a tool tip for
            // text wider than 80.
            set_tooltip_if_wider(box, state.text, box->width() - hint_margin);
            choices->set_related_table(state.related);
        }
        // The entries must be in place before the index is set, as it refers to the new list; -1
        // leaves the box without a selection.
        update_combo_items(*box, state.items);
        box->setCurrentIndex(state.item_index);
        box->setEnabled(state.enabled);
        set_background(*box, state.colour);
        break;
    }
    case Tform_control::radio_group: refresh_radio_group(field, control, state); break;
    case Tform_control::check_box: {
        auto* box = static_cast<QCheckBox*>(widget);
        if (state.word_in_place) {
            box->hide();
            // The word's label is made when first needed, at the box's position, and afterwards
            // only hidden and shown again.
            if (!control.word) {
                control.word = new QLabel(canvas);
                control.word->move(box->pos());
                control.word->setFixedHeight(box->height());
            }
            control.word->setText(to_qstring(state.text));
            control.word->adjustSize();
            control.word->setVisible(state.visible);
            control.word->setEnabled(state.enabled);
        } else {
            if (control.word)
                control.word->hide();
            box->setVisible(state.visible);
            box->setChecked(state.checked);
            box->setEnabled(state.enabled);
        }
        // The shared ending below is skipped because it would show the check box again beside the
        // word that replaces it.
        return;
    }
    case Tform_control::link: {
        auto* link = static_cast<QLabel*>(widget);
        link->setText(to_qstring(state.text));
        link->adjustSize();
        QPalette colours = link->palette();
        colours.setColor(QPalette::WindowText, state.link_disabled ? QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)
                                                                   : QColor(Qt::blue));
        link->setPalette(colours);
        link->setCursor(state.link_disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
        break;
    }
    case Tform_control::number_edit:
    case Tform_control::text_edit:
        // The edit being typed in is left alone, so that a half-typed value is not rewritten under
        // the cursor. Text from the shared edit box is the exception: the user is not typing in
        // the field then, so it can take the table's version at once.
        if (widget != skip || editor_frozen)
            set_edit_text(widget, state.text);
        // Uses the text actually in the edit, which may differ from the cell's when the edit was
        // skipped.
        set_tooltip_if_wider(widget, edit_text(widget), widget->width());
        set_background(*widget, state.colour);
        set_read_only(widget, state.read_only);
        if (widget == mirrored_edit)
            set_cell_editor_text(state.text);
        break;
    case Tform_control::none: return;
    }
    widget->setVisible(state.visible);
    widget->setEnabled(state.enabled);
    if (control.label) {
        control.label->setVisible(state.label_visible);
        control.label->setEnabled(state.label_enabled);
    }
}

void TRecordForm::refresh_radio_group(const Tform_field& field, Tcontrol& control, const Tform_field_state& state)
{
    auto* group = static_cast<QGroupBox*>(control.widget);
    // Buttons are rebuilt only when the choices differ, so an ordinary refresh does not destroy
    // the button that has the focus. control.items also supplies the text that field_changed
    // stores, so it must match the buttons.
    if (control.items != state.items) {
        for (QAbstractButton* button : control.buttons->buttons()) {
            control.buttons->removeButton(button);
            delete button;
        }
        const int columns = std::max(field.radio_columns, 1);
        const int column_width = (field.width - 2 * radio_left) / columns;
        for (std::size_t k = 0; k < state.items.size(); ++k) {
            auto* button = new QRadioButton(to_qstring(state.items[k]), group);
            const int i = static_cast<int>(k);
            // In a group 200 wide with two columns, each column gets (200 - 16) / 2 = 92 pixels,
            // and button 3 is placed at x = 100, y = 32.
            button->setGeometry(radio_left + (i % columns) * column_width, radio_top + (i / columns) * radio_line,
                                column_width, radio_line);
            // The buttons, not the group box, receive the focus, so they carry the column and the
            // event filter as well.
            button->setProperty(column_property, field.col);
            button->installEventFilter(this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
            // The id is the position in items; checkedId is used as that index later.
            control.buttons->addButton(button, i);
        }
        control.items = state.items;
    }
    const QList<QAbstractButton*> buttons = control.buttons->buttons();
    // An exclusive group cannot uncheck its button: none checked needs it off for a moment.
    control.buttons->setExclusive(false);
    for (QAbstractButton* button : buttons) {
        const int k = control.buttons->id(button);
        // With item_index -1 no id matches and all buttons end up unchecked.
        button->setChecked(k == state.item_index);
        button->setEnabled(static_cast<std::size_t>(k) < state.item_enabled.size() &&
                           state.item_enabled[static_cast<std::size_t>(k)]);
    }
    control.buttons->setExclusive(true);
}

// The focus.

void TRecordForm::focus_column(int col)
{
    QWidget* widget = field(col);
    if (!widget || !widget->isVisible() || !widget->isEnabled() || !window()->isVisible())
        return;
    // A group box passes the focus to its checked button if that is enabled, otherwise to the
    // first enabled one.
    if (const Tcontrol& control = controls[static_cast<std::size_t>(col)]; control.buttons) {
        QAbstractButton* target = control.buttons->checkedButton();
        if (!target || !target->isEnabled())
            for (QAbstractButton* button : control.buttons->buttons())
                if (button->isEnabled()) {
                    target = button;
                    break;
                }
        if (target)
            target->setFocus();
        return;
    }
    widget->setFocus();
    ensureWidgetVisible(widget);
}

void TRecordForm::mirror_focused_field()
{
    QWidget* focused = QApplication::focusWidget();
    // A focused widget without a column gives -1, for which field_enter does nothing.
    if (focused && canvas->isAncestorOf(focused))
        field_enter(column_of(focused));
}

// The shared edit box.

void TRecordForm::take_edit_box_text(const std::string& text)
{
    if (!mirrored_edit)
        return;
    // Writing to the edit fires textChanged, so the text is stored through field_change just as if
    // typed there. form_busy must be clear for this; the frozen flag lets the refresh that follows
    // overwrite the edit with the stored text.
    Tscoped_flag frozen(editor_frozen);
    set_edit_text(mirrored_edit, text);
}

void TRecordForm::commit_focused_edit()
{
    QWidget* focused = QApplication::focusWidget();
    const int col = column_of(focused);
    // Password fields are left out because field_enter blanks them: finishing one in which nothing
    // was typed would submit an empty password. What is typed there is stored by field_change as
    // it is entered.
    if (col < 0 || !is_edit(focused) || !canvas->isAncestorOf(focused) || is_password(col))
        return;
    field_changed(col, true);
}

// The controls' events.

bool TRecordForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const int col = column_of(watched);
    if (!widget || col < 0)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // A link is a label and is handled on mouse release instead.
        if (!qobject_cast<QLabel*>(widget))
            guarded([&] { field_enter(col); });
        break;
    case QEvent::FocusOut: {
        // Leaving for the shared edit box, a menu or another window is no
        // exit: the field stays the one the user works in.
        QWidget* next = QApplication::focusWidget();
        const bool left = next && document_window.isAncestorOf(next);
        if (is_edit(widget) && left)
            guarded([&] { field_exit(col); });
        break;
    }
    case QEvent::KeyPress: {
        if (!is_edit(widget))
            break;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only single characters from 8 to 127 go through the table's filter. Arrow keys, which
        // have no text, and characters outside ASCII reach the control directly.
        if (typed.size() != 1 || typed.at(0).unicode() >= 0x80 || typed.at(0).unicode() < 8)
            break;
        char key = static_cast<char>(typed.at(0).unicode());
        const char original = key;
        bool keep = true;
        // The filter may change the key through the reference or reject it by setting it to 0.
        guarded([&] { keep = field_key(col, widget, key); });
        if (!keep)
            return true;
        // The event still carries the original character, so a replaced one is inserted by hand
        // and the event is consumed; passing it on would type both.
        if (key != original) {
            if (auto* line = qobject_cast<QLineEdit*>(widget))
                line->insert(QString(QChar(key)));
            else if (auto* multi = qobject_cast<TMultiEdit*>(widget))
                multi->insertPlainText(QString(QChar(key)));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Among the labels, only links have this filter installed; captions and the words shown in
        // place of check boxes do not react to clicks.
        if (qobject_cast<QLabel*>(widget) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            guarded([&] { link_click(col); });
        break;
    default: break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void TRecordForm::field_enter(int col)
{
    QWidget* widget = field(col);
    if (!widget)
        return;
    select_form_column(form_table, col);
    // A list, radio button or check box has no text to edit in the shared box, so the box is
    // emptied and nothing is mirrored.
    if (!is_edit(widget)) {
        show_form_field_in_editor(nullptr);
        mirrored_edit = nullptr;
        return;
    }
    const Tform_field& layout_field = form_layout.fields[static_cast<std::size_t>(col)];
    if (layout_field.password) {
        // Blanking the password must not count as a change, or entering the field would store an
        // empty one.
        Tscoped_flag busy(form_table.form_busy);
        set_edit_text(widget, {});
    }
    const std::string text = edit_text(widget);
    const Tform_edit_facts facts{.text = text,
                                 .password = layout_field.password,
                                 .read_only = is_read_only(widget),
                                 .max_length = layout_field.max_length,
                                 .multi_line = layout_field.multi_line};
    show_form_field_in_editor(&facts);
    // From here on, refresh_field copies the cell's text to the shared box, and take_edit_box_text
    // writes to this widget.
    mirrored_edit = widget;
}

void TRecordForm::field_change(int col, QWidget* widget)
{
    if (form_table.form_busy)
        return;
    // Stored as unfinished, since the user is still in the field. The refresh then updates the
    // other controls, whose choices, locks or texts may depend on this value.
    field_changed(col, false);
    refresh(widget);
    if (on_changed)
        on_changed();
}

void TRecordForm::field_exit(int col)
{
    if (!form_table.form_busy) {
        // The finished store comes before the refresh, which skips no field this time, so the edit
        // left behind shows its text as the table holds it.
        if (!is_password(col))
            field_changed(col, true);
        refresh(nullptr);
        if (on_changed)
            on_changed();
    }
    // The box is cleared last: while the field is still mirrored, the refresh above would put its
    // text back.
    mirrored_edit = nullptr;
    set_cell_editor_text("");
}

bool TRecordForm::field_key(int col, QWidget* widget, char& key)
{
    const int row = form_row(form_table);
    // Without a row there is no cell to filter for, and the key passes unchanged.
    if (row < 0)
        return true;
    form_table.filter_key(key, col, row);
    return key != 0;
}

void TRecordForm::link_click(int col)
{
    // The column becomes current even when the click leads nowhere.
    select_form_column(form_table, col);
    QWidget* link = field(col);
    const int row = form_row(form_table);
    if (!link || row < 0 || !link->isVisible() || !link->isEnabled() ||
        form_table.get_cell_lock(col, row) == lock_not_applicable)
        return;
    form_table.goto_related_table(col, row);
}

void TRecordForm::field_changed(int col, bool finished)
{
    const int row = form_row(form_table);
    QWidget* widget = field(col);
    if (row < 0 || !widget)
        return;
    const Tform_field& layout_field = form_layout.fields[static_cast<std::size_t>(col)];
    switch (layout_field.control) {
    case Tform_control::choice_box:
    case Tform_control::number_box: {
        const auto* box = static_cast<QComboBox*>(widget);
        const int k = box->currentIndex();
        // The entry's text is stored rather than its position, because unavailable choices are
        // missing from the list: with A, B and C and A unavailable, C is at position 1.
        if (k >= 0 && k < box->count())
            store_form_choice(form_table, col, row, from_qstring(box->itemText(k)));
        return;
    }
    case Tform_control::radio_group: {
        const Tcontrol& control = controls[static_cast<std::size_t>(col)];
        const int k = control.buttons->checkedId();
        // checkedId is -1 when no button is checked, and nothing is stored then.
        if (k >= 0 && static_cast<std::size_t>(k) < control.items.size())
            store_form_choice(form_table, col, row, control.items[static_cast<std::size_t>(k)]);
        return;
    }
    case Tform_control::check_box: {
        auto* box = static_cast<QCheckBox*>(widget);
        // The click has already flipped the box, so a refusal sets it back to the cell's value.
        if (!store_form_bool(form_table, col, row, box->isChecked())) {
            Tscoped_flag busy(form_table.form_busy);
            box->setChecked(form_table.get_cell_value(col, row) != 0);
        }
        return;
    }
    case Tform_control::number_edit:
    case Tform_control::text_edit:
        // A refused number is replaced by the cell's text here because the refresh after a change
        // skips this widget. A text edit keeps what was typed.
        if (!store_form_text(form_table, col, row, edit_text(widget), finished) &&
            layout_field.control == Tform_control::number_edit) {
            Tscoped_flag busy(form_table.form_busy);
            set_edit_text(widget, form_table.get_cell_text(col, row));
        }
        return;
    case Tform_control::link:
    case Tform_control::none: return;
    }
}

}  // namespace zk46
