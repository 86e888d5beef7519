#pragma once

#include <QWidget>

namespace zk46 {

class TResultsForm final : public QWidget {
    Q_OBJECT

public:
    explicit TResultsForm(QWidget* parent = nullptr);
};

extern TResultsForm* ResultsForm;

}  // namespace zk46
