#pragma once

#include "sim/script_run_view.h"
#include "zk46db/simulation_link.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace zk46 {

class Tscript_run_session;

// The items of the category a run window shows: label and tick of each.
class Tsim_list_model final : public QAbstractListModel {
public:
    explicit Tsim_list_model(Tscript_run_session& session, QObject* parent = nullptr)
        : QAbstractListModel(parent), session(session)
    {
    }
    [[nodiscard]] int rowCount(const QModelIndex& parent) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    // Follows the session's list: a new set of items resets the view, the
    // same items only repaint.
    void refresh();

private:
    Tscript_run_session& session;
    std::vector<int> shown_items;
};

// Draws each item as a check box and its label; a press and release on the
// same item toggles it, on the release.
class Tsim_check_box_delegate final : public QStyledItemDelegate {
public:
    Tsim_check_box_delegate(std::function<void(int row)> toggle, QObject* parent)
        : QStyledItemDelegate(parent), toggle(std::move(toggle))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QSize item_size;

private:
    std::function<void(int row)> toggle;
    int pressed_row = -1;
};

// The "ZK46 Script Run" window of one panel document. It only forwards to its
// session and shows what the session holds.
class TFZK46Script final : public QWidget, public Tscript_run_view {
public:
    explicit TFZK46Script(Tscript_run_session& session);

    // Tscript_run_view.
    [[nodiscard]] Tscript_run_screen screen() const override;
    void show_at(Tsim_window_place place) override;
    void hide_window() override;
    void refresh() override;

    QComboBox* ComboBox1;
    QPushButton* NextCascade;
    QPushButton* Clear;
    QPushButton* Done;
    QPushButton* Print;
    QPushButton* Copy;
    QCheckBox* Auto;
    QPushButton* TenSecs;
    QPushButton* OneSec;
    QLineEdit* EditScriptLine;
    QLabel* LabelScriptLineResult;
    QListView* CheckBoxList;
    QPlainTextEdit* Results;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a step of the session and shows its outcome in every window of
    // the network.
    template <class F>
    void step(F&& body);
    void EditScriptLineEnter();
    void PrintClick();
    void CopyClick();
    void refresh_results();
    void show_line_result();

    Tscript_run_session& session;
    Tsim_list_model* model;
    Tsim_check_box_delegate* delegate;
    std::uint64_t shown_lines_added = 0;
    std::uint64_t shown_emptied = 0;
};

// Gives every panel document its run session with its window; the program
// installs it for its lifetime.
class Tscript_run_window_maker final : public Tzk46_simulation_maker {
public:
    std::unique_ptr<Tzk46_simulation> make(Tzk46db& db) override;
};

}  // namespace zk46
