#pragma once

#include <QDialog>

namespace zk46 {

class TChangeEntry final : public QDialog {
    Q_OBJECT

public:
    explicit TChangeEntry(QWidget* parent = nullptr);
};

extern TChangeEntry* ChangeEntry;

}  // namespace zk46
