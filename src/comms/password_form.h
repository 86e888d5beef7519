#pragma once

#include <QDialog>

namespace zk46 {

class TFPassword final : public QDialog {
    Q_OBJECT

public:
    explicit TFPassword(QWidget* parent = nullptr);
};

extern TFPassword* FPassword;

}  // namespace zk46
