#pragma once

#include <QDialog>

namespace zk46 {

class TTextEntry final : public QDialog {
    Q_OBJECT

public:
    explicit TTextEntry(QWidget* parent = nullptr);
};

extern TTextEntry* TextEntry;

}  // namespace zk46
