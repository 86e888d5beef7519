#pragma once

#include "views/record_form_layout.h"

#include <QComboBox>
#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;

namespace zk46 {

class Tbase_table;
class Tdocument_host;

// The drop-down list of a choice column. While its list is open, the entry
// under the mouse shows the notes of the related row it names in the status
// bar (and beside the cursor).
class TFormViewComboBox final : public QComboBox {
    Q_OBJECT

public:
    TFormViewComboBox(QWidget* parent, Tdocument_host& host);

    void set_related_table(Tbase_table* table) { related_table = table; }
    [[nodiscard]] Tbase_table* related() const { return related_table; }

    void showPopup() override;
    void hidePopup() override;

private:
    void show_notes_of(int index);

    Tdocument_host& host;
    Tbase_table* related_table = nullptr;
    QString saved_tool_tip;
};

// The record form of one table: a labelled control per column, laid out once
// by lay_out_record_form, inside a scroll area that fills the document
// window. It shows the row under the grid's current line and stores what the
// user changes through the table's own editing operations.
class TRecordForm final : public QScrollArea {
    Q_OBJECT

public:
    // window: the document window the form shows in; the focus leaving it
    // ends the editing of a field.
    TRecordForm(QWidget* parent, QWidget& window, Tbase_table& table, Tdocument_host& host);
    ~TRecordForm() override;

    [[nodiscard]] Tbase_table& table() const { return form_table; }
    [[nodiscard]] const Tform_layout& layout() const { return form_layout; }
    // The control and caption label of a model column; null where there is none.
    [[nodiscard]] QWidget* field(int col) const;
    [[nodiscard]] QLabel* label(int col) const;
    // The label that shows a bool column's special word; null until needed.
    [[nodiscard]] QLabel* word_label(int col) const;

    // Brings every control up to date with the current row; skip keeps the
    // text the user is typing in that control.
    void refresh(QWidget* skip = nullptr);
    // Gives the column's control the focus when it may have it.
    void focus_column(int col);
    // The edit the shared edit box mirrors; null when none.
    [[nodiscard]] QWidget* mirrored() const { return mirrored_edit; }
    void forget_mirrored() { mirrored_edit = nullptr; }
    // Text typed into the shared edit box goes into the mirrored edit, which
    // stores it as if typed there.
    void take_edit_box_text(const std::string& text);
    // Stores what is being typed in the focused edit (before the row changes).
    void commit_focused_edit();
    // The shared edit box follows the focused field again.
    void mirror_focused_field();

    // After every change stored: the window brings its commands up to date.
    std::function<void()> on_changed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tcontrol {
        QWidget* widget = nullptr;
        QLabel* label = nullptr;
        QLabel* word = nullptr;
        QButtonGroup* buttons = nullptr;
        std::vector<std::string> items;
    };

    [[nodiscard]] const Tcontrol* control_at(int col) const;
    void build();
    QWidget* make_control(const Tform_field& field, Tcontrol& control);
    void refresh_field(const Tform_field& field, Tcontrol& control, int row, QWidget* skip);
    void refresh_radio_group(const Tform_field& field, Tcontrol& control, const Tform_field_state& state);
    void set_tooltip_if_wider(QWidget* widget, const std::string& text, int width);
    [[nodiscard]] int column_of(const QObject* widget) const;
    [[nodiscard]] bool is_edit(const QWidget* widget) const;
    [[nodiscard]] bool is_password(int col) const;

    void field_enter(int col);
    void field_change(int col, QWidget* widget);
    void field_exit(int col);
    // False when the key is to be dropped.
    bool field_key(int col, QWidget* widget, char& key);
    void link_click(int col);
    // Stores the column's control into its cell; finished when leaving an edit.
    void field_changed(int col, bool finished);

    Tbase_table& form_table;
    Tdocument_host& host;
    QWidget& document_window;
    Tform_layout form_layout;
    std::vector<Tcontrol> controls;
    QWidget* canvas = nullptr;
    QWidget* mirrored_edit = nullptr;
};

}  // namespace zk46
