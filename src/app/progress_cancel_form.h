#pragma once

#include <QDialog>

namespace zk46 {

class TProgressCancelForm final : public QDialog {
    Q_OBJECT

public:
    explicit TProgressCancelForm(QWidget* parent = nullptr);
};

extern TProgressCancelForm* ProgressCancelForm;

}  // namespace zk46
