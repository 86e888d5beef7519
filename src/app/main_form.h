#pragma once

#include <QMainWindow>

class QMdiArea;

namespace zk46 {

// The program's main window: the MDI frame in which every document opens.
class TMainForm final : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);

    [[nodiscard]] QMdiArea* mdi_area() const { return mdi; }

private:
    QMdiArea* mdi;
};

extern TMainForm* MainForm;

}  // namespace zk46
