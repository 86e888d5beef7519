#pragma once

#include <QDialog>

namespace zk46 {

class TZK46SignalBuilderForm final : public QDialog {
    Q_OBJECT

public:
    explicit TZK46SignalBuilderForm(QWidget* parent = nullptr);
};

extern TZK46SignalBuilderForm* ZK46SignalBuilderForm;

}  // namespace zk46
