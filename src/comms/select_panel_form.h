#pragma once

#include "comms/panel_login.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zk46 {

class panel_combo_widget;

// "Select Panel": which connected panel a transfer without login talks to.
class TFSelectPanel final : public QDialog, public panel_selection_view {
    Q_OBJECT

public:
    explicit TFSelectPanel(QWidget* parent = nullptr);
    ~TFSelectPanel() override;

    // panel_selection_view
    [[nodiscard]] std::optional<std::string> ask_panel() override;

    void refill_panel_list();
    void PanelComboBoxChange();

    QLabel* Label1;
    // What to check when no panel is listed.
    QLabel* LNoPanel;
    panel_combo_widget* PanelComboBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFSelectPanel* FSelectPanel;

}  // namespace zk46
