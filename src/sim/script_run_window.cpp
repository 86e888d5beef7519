// The session first: the script engine's headers use names that Qt's
// headers make macros of.
#include "sim/script_run_session.h"

#include "sim/script_run_window.h"

#include "platform/canvas.h"
#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "print/print_job.h"
#include "util/help.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zk46 {

namespace {

// The opening size in pixels. The splitter divides the height: 267 for the upper panel, 4 for the
// handle and 482 - 267 - 4 = 211 for Results.
constexpr int client_width = 573;
constexpr int client_height = 482;
// Item sizes are meant for 96 dots per inch; refresh scales them to the window's own resolution.
constexpr int item_height = 15;
constexpr int item_width = 45;
constexpr int narrow_item_width = 40;
const QColor line_green(0, 0xE7, 0);

}  // namespace

// Counts the model's own copy of the items, not the session's list, so the number of rows changes
// only inside the reset that refresh announces. A valid parent is an item, and items of a list
// have no children.
int Tsim_list_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_items.size());
}

QVariant Tsim_list_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= shown_items.size())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    // Label and tick are not stored here: they come from the session by row at each call, so a
    // changed tick needs only a repaint.
    if (role == Qt::DisplayRole)
        return to_qstring(session.list_item_label(row));
    if (role == Qt::CheckStateRole)
        return session.list_item_checked(row) ? Qt::Checked : Qt::Unchecked;
    return {};
}

void Tsim_list_model::refresh()
{
    if (shown_items != session.list_items()) {
        // The copy has to change between the two calls, or the view would keep indexes and a
        // layout made for the old rows.
        beginResetModel();
        shown_items = session.list_items();
        endResetModel();
    } else if (!shown_items.empty()) {
        // The ticks may differ though the items do not, so the whole range is announced. The test
        // for an empty list keeps the last row from being -1.
        emit dataChanged(index(0), index(static_cast<int>(shown_items.size()) - 1));
    }
}

void Tsim_check_box_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // No hot, selected or focused highlighting of the item: only the box
    // shows the mouse.
    const QRect item = option.rect;
    // The box is a square inset by 2 within the item's height. An item of 45 by 15 gets a box of
    // 11 by 11, and its label starts at 17, which leaves 28 for the text.
    const int side = item.height();
    QStyleOptionButton box;
    box.rect = QRect(item.left() + 2, item.top() + 2, side - 4, side - 4);
    box.state = QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (option.state & QStyle::State_MouseOver)
        box.state |= QStyle::State_MouseOver;
    if (index.row() == pressed_row)
        box.state |= QStyle::State_Sunken;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    // The view draws its items with one painter, so the font and pen set here must not reach the
    // next item.
    painter->save();
    QFont font = option.font;
    font.setPointSize(7);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(item.left() + side + 2, item.top(), item.width() - side - 2, side),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize Tsim_check_box_delegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return item_size;
}

// Remembers the row of a left press and toggles only if the release comes on the same row: pressed
// on row 3 and released on row 5, nothing changes.
bool Tsim_check_box_delegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                          const QModelIndex& index)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_row = index.row();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool same = pressed_row == index.row();
        // Cleared before the toggle, whose refresh can repaint the item: paint draws pressed_row
        // as sunken.
        pressed_row = -1;
        if (same)
            toggle(index.row());
        return true;
    }
    return false;
}

// Panel2 holds the controls at fixed positions, the list fills the rest of Panel1, and a splitter
// parts Panel1 from Results. The session must be complete before this runs, since the refresh at
// the end reads it to fill the controls.
TFZK46Script::TFZK46Script(Tscript_run_session& run_session) : QWidget(nullptr), session(run_session)
{
    setWindowTitle(tr("ZK46 Script Run"));
    resize(client_width, client_height);

    auto* Panel1 = new QWidget;
    auto* Panel2 = new QWidget(Panel1);
    Panel2->setFixedHeight(118);
    // Reparents first, so that Panel2 owns the widget, then gives it its natural size. A width
    // replaces the natural one; the height stays natural either way.
    const auto place = [Panel2](QWidget* widget, int x, int y, int width = -1) {
        widget->setParent(Panel2);
        widget->adjustSize();
        widget->move(x, y);
        if (width > 0)
            widget->resize(width, widget->height());
        return widget;
    };
    auto* Label1 = new QLabel(tr("&View / Control"));
    place(Label1, 26, 7);
    ComboBox1 = new QComboBox;
    // An entry's position is the number given to select_list_category and got back from
    // list_category_index, so the order must stay that of Tsim_category.
    ComboBox1->addItems({tr("Alarm Zone"), tr("WIP cct Input"), tr("Paging cct Input"), tr("Alert"), tr("Evac"),
                         tr("Paging by Zone"), tr("U-Vars"), tr("V-Vars")});
    place(ComboBox1, 24, 24, 119);
    Label1->setBuddy(ComboBox1);
    NextCascade = new QPushButton(tr("&Next Cascade"));
    place(NextCascade, 148, 4, 92);
    Clear = new QPushButton(tr("&Clear"));
    place(Clear, 242, 4, 54);
    Done = new QPushButton(tr("&Close"));
    place(Done, 298, 4, 54);
    Print = new QPushButton(tr("&Print"));
    place(Print, 354, 4, 44);
    Copy = new QPushButton(tr("C&opy"));
    place(Copy, 400, 4, 60);
    Auto = new QCheckBox(tr("Auto"));
    Auto->setChecked(true);
    place(Auto, 468, 8);
    place(new QLabel(tr("TA..TZ General purpose timers")), 168, 32);
    TenSecs = new QPushButton(tr("+1&0 Sec"));
    place(TenSecs, 329, 28, 54);
    OneSec = new QPushButton(tr("+&1 Sec"));
    place(OneSec, 385, 28, 54);
    place(new QLabel(tr("Script Entry")), 26, 54);
    EditScriptLine = new QLineEdit;
    place(EditScriptLine, 24, 71, 273);
    place(new QLabel(tr("Prefix with ? to print expression")), 314, 74);
    LabelScriptLineResult = new QLabel;
    place(LabelScriptLineResult, 26, 98, 520);

    model = new Tsim_list_model(session, this);
    delegate = new Tsim_check_box_delegate(
        [this](int row) {
            // The row becomes an item number through the session's present list; a row past its
            // end is ignored.
            step([this, row] {
                const std::vector<int>& items = session.list_items();
                if (static_cast<std::size_t>(row) < items.size())
                    session.toggle_item(items[static_cast<std::size_t>(row)]);
            });
        },
        this);
    CheckBoxList = new QListView;
    CheckBoxList->setModel(model);
    CheckBoxList->setItemDelegate(delegate);
    // Items run down a column and wrap into the next, and are laid out again when the list is
    // resized.
    CheckBoxList->setFlow(QListView::TopToBottom);
    CheckBoxList->setWrapping(true);
    CheckBoxList->setResizeMode(QListView::Adjust);
    CheckBoxList->setUniformItemSizes(true);
    CheckBoxList->setSelectionMode(QAbstractItemView::NoSelection);
    CheckBoxList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CheckBoxList->setMouseTracking(true);
    CheckBoxList->viewport()->setAttribute(Qt::WA_Hover);
    auto* panel_layout = new QVBoxLayout(Panel1);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->setSpacing(0);
    panel_layout->addWidget(Panel2);
    panel_layout->addWidget(CheckBoxList);

    Results = new QPlainTextEdit;
    Results->setReadOnly(true);
    Results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Holds the box to the session's own limit, so refresh_results can append without removing old
    // lines itself.
    Results->setMaximumBlockCount(static_cast<int>(Tscript_run_session::max_result_lines));
    auto* Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setHandleWidth(4);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Results);
    // Height that the window gains or loses goes to Results.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({267, client_height - 267 - 4});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    // The activated signal comes from the user's choice, not from setCurrentIndex, so refresh can
    // set the index without starting a step.
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int index) { step([this, index] { session.select_list_category(index); }); });
    connect(NextCascade, &QPushButton::clicked, this, [this] { step([this] { session.advance_one_stage(); }); });
    connect(Clear, &QPushButton::clicked, this, [this] { step([this] { session.clear(); }); });
    connect(Done, &QPushButton::clicked, this, [this] { close(); });
    connect(Print, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(Copy, &QPushButton::clicked, this, [this] { CopyClick(); });
    // The clicked signal is not sent by setChecked, so refresh can set the box without calling
    // back into the session.
    connect(Auto, &QCheckBox::clicked, this, [this](bool on) { session.set_auto(on); });
    connect(TenSecs, &QPushButton::clicked, this, [this] { step([this] { session.ten_secs(); }); });
    connect(OneSec, &QPushButton::clicked, this, [this] { step([this] { session.one_sec(); }); });
    EditScriptLine->installEventFilter(this);
    refresh();
}

// The refresh has a guarded call of its own, apart from the body, so that a body cut short can
// still be followed by a display of what it changed.
template <class F>
void TFZK46Script::step(F&& body)
{
    guarded(std::forward<F>(body));
    guarded([this] { session.refresh_views(); });
}

Tscript_run_screen TFZK46Script::screen() const
{
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // Before the window manager has framed it, the frame is the caption.
    const bool framed = frame.height() > inner.height();
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    // With an inner height of 482 and a style caption of 30, an unframed window reports 512 and
    // 30. Once framed, at 519 say, it reports 519 and 37, so the caption height then includes the
    // lower border.
    return {.width = frame.width(),
            .height = framed ? frame.height() : inner.height() + caption,
            .monitor_left = monitor.left(),
            .monitor_top = monitor.top(),
            .monitor_width = monitor.width(),
            .monitor_height = monitor.height(),
            .caption_height = framed ? frame.height() - inner.height() : caption};
}

void TFZK46Script::show_at(Tsim_window_place place)
{
    // Moved before it is shown, so that it does not appear elsewhere first; raised because it may
    // already be open behind other windows.
    move(place.left, place.top);
    show();
    raise();
}

void TFZK46Script::hide_window()
{
    hide();
}

// Brings every control in line with the session. It must not change the session, as it also runs
// after each step. The item size is set before the model refreshes, so that a new set of items is
// laid out with the right grid.
void TFZK46Script::refresh()
{
    if (session.shown())
        setWindowTitle(to_qstring(session.caption()));
    {
        const QSignalBlocker blocked(ComboBox1);
        ComboBox1->setCurrentIndex(session.list_category_index());
    }
    Auto->setChecked(session.get_simulator().auto_mode);
    const int scale_dpi = logicalDpiX();
    const int width = session.list_limits().points_per_card < 2 ? narrow_item_width : item_width;
    // Whole-number scaling drops fractions: at 144 dots per inch, 45 by 15 becomes 67 by 22.
    delegate->item_size = QSize(width * scale_dpi / 96, item_height * scale_dpi / 96);
    CheckBoxList->setGridSize(delegate->item_size);
    model->refresh();
    show_line_result();
    refresh_results();
}

// Apart from refresh so that a key typed in the script line can update the label without redoing
// the lists.
void TFZK46Script::show_line_result()
{
    const Tscript_line_result& line = session.script_line_result();
    LabelScriptLineResult->setText(to_qstring(line.label));
    QPalette palette = LabelScriptLineResult->palette();
    palette.setColor(QPalette::WindowText, line.colour == Tline_colour::green ? line_green
                                           : line.colour == Tline_colour::red ? QColor(Qt::red)
                                                                              : QColor(Qt::black));
    LabelScriptLineResult->setPalette(palette);
}

// Appends only what is new, found from the session's running count: with 10 lines shown and 13
// added, the last 3 held are appended. The text is rebuilt if the results were emptied since, or
// if more lines were added than are still held, as some would then be missed.
void TFZK46Script::refresh_results()
{
    const std::deque<std::string>& lines = session.result_lines();
    const std::uint64_t added = session.result_lines_added();
    const std::uint64_t fresh = added - shown_lines_added;
    if (session.results_emptied() != shown_emptied || fresh > lines.size()) {
        QStringList all;
        all.reserve(static_cast<qsizetype>(lines.size()));
        for (const std::string& line : lines)
            all.append(to_qstring(line));
        Results->setPlainText(all.join(QLatin1Char('\n')));
    } else {
        for (auto it = lines.end() - static_cast<std::ptrdiff_t>(fresh); it != lines.end(); ++it)
            Results->appendPlainText(to_qstring(*it));
    }
    // Both marks are taken after either path, or the next refresh would show the same lines again.
    shown_lines_added = added;
    shown_emptied = session.results_emptied();
}

bool TFZK46Script::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && session.shown()) {
        // Stays false if activate does not get as far as returning.
        bool activated = false;
        guarded([this, &activated] { activated = session.activate(); });
        // A panel of the network that fails its check has said why; the
        // window goes rather than asking again at every activation.
        if (!activated)
            close();
        guarded([this] { session.refresh_views(); });
    }
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && event->type() == QEvent::KeyPress) {
            guarded([] { show_help(simulator_help); });
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Sees the script line's keys before the line does. Enter runs the script and goes no further;
// another key is first reported to the session, then passed on for normal editing.
bool TFZK46Script::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditScriptLine && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditScriptLineEnter();
            return true;
        }
        session.script_line_key();
        show_line_result();
    }
    return QWidget::eventFilter(watched, event);
}

void TFZK46Script::EditScriptLineEnter()
{
    const QByteArray line = EditScriptLine->text().toLatin1();
    // The session gets a view into the bytes of line, which therefore has to outlive the step.
    step([this, &line] { session.run_script_line(std::string_view(line.constData(), line.size())); });
}

void TFZK46Script::PrintClick()
{
    guarded([this] {
        const QFont shown = Results->font();
        Tfont_spec font;
        // The printed lines come from the session, not from the text box, which lends only its
        // font. A size of 10 points gives 138.9, rounded to 139.
        font.name = from_qstring(shown.family());
        // Thousandths of an inch from points.
        font.height = static_cast<int>(shown.pointSizeF() * 1000.0 / 72.0 + 0.5);
        print_script_run(print_job, session.result_lines(), font);
    });
}

void TFZK46Script::CopyClick()
{
    Results->selectAll();
    Results->copy();
    // copy takes only the selection, so everything was selected for it. textCursor returns a copy,
    // so clearing the selection shows only once the cursor is set back.
    QTextCursor cursor = Results->textCursor();
    cursor.clearSelection();
    Results->setTextCursor(cursor);
}

// The Close button, the window frame and a failed activation all end here, so the session is told
// in one place.
void TFZK46Script::closeEvent(QCloseEvent* event)
{
    session.done();
    QWidget::closeEvent(event);
}

// The session comes first because the window keeps a reference to it and reads it while being
// built, before any view is set. The session then owns the window.
std::unique_ptr<Tzk46_simulation> Tscript_run_window_maker::make(Tzk46db& db)
{
    auto session = std::make_unique<Tscript_run_session>(db);
    session->set_view(std::make_unique<TFZK46Script>(*session));
    return session;
}

}  // namespace zk46
