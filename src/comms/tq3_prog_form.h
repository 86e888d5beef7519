#pragma once

#include <QDialog>

namespace zk46 {

class TFTQ3Prog final : public QDialog {
    Q_OBJECT

public:
    explicit TFTQ3Prog(QWidget* parent = nullptr);
};

extern TFTQ3Prog* FTQ3Prog;

}  // namespace zk46
