#pragma once

#include <QDialog>

namespace zk46 {

class TFSelectPanel final : public QDialog {
    Q_OBJECT

public:
    explicit TFSelectPanel(QWidget* parent = nullptr);
};

extern TFSelectPanel* FSelectPanel;

}  // namespace zk46
