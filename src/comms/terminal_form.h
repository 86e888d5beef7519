#pragma once

#include <QWidget>

namespace zk46 {

class TTerminalf final : public QWidget {
    Q_OBJECT

public:
    explicit TTerminalf(QWidget* parent = nullptr);
};

extern TTerminalf* Terminalf;

}  // namespace zk46
