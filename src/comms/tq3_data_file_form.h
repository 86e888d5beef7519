#pragma once

#include "comms/tq3_prog.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zk46 {

// "Select and Confirm": which slot a read takes. One is made for each read.
class TTQ3DataFile final : public QDialog {
    Q_OBJECT

public:
    explicit TTQ3DataFile(QWidget* parent = nullptr);

    void apply(const slot_choice_state& choice);
    [[nodiscard]] int selected_item() const;

    QLabel* Label1;
    QLabel* Active1;
    QLabel* Active2;
    QGroupBox* RadioGroup1;
    std::array<QRadioButton*, 2> RadioItems;
    QPushButton* Button1;
    QPushButton* Button2;
};

extern TTQ3DataFile* TQ3DataFile;

}  // namespace zk46
