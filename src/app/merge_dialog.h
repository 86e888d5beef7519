#pragma once

#include "platform/ui.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace zk46 {

// The "Select Tables" dialog of File > Merge: per table its title and two
// boxes, "Keep" (the rows the document has) and "Merge from file".
class TMergeDialog final : public QDialog {
    Q_OBJECT

public:
    TMergeDialog(const std::string& caption, const std::vector<merge_table_choice>& tables, QWidget* parent);

    // The tables with the boxes as they are checked now.
    [[nodiscard]] std::vector<merge_table_choice> choices() const;

    [[nodiscard]] const std::vector<QCheckBox*>& keep_boxes() const { return keeps; }
    [[nodiscard]] const std::vector<QCheckBox*>& merge_boxes() const { return merges; }
    [[nodiscard]] QPushButton* ok_button() const { return ok; }
    [[nodiscard]] QPushButton* cancel_button() const { return cancel; }
    [[nodiscard]] QScrollArea* scroll_area() const { return scroller; }

private:
    std::vector<merge_table_choice> tables;
    std::vector<QCheckBox*> keeps;
    std::vector<QCheckBox*> merges;
    QPushButton* ok;
    QPushButton* cancel;
    QScrollArea* scroller;
};

// Shows the dialog modally; on OK, tables receive the boxes as checked.
bool run_merge_dialog(const std::string& caption, std::vector<merge_table_choice>& tables);

}  // namespace zk46
