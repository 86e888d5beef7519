#pragma once

#include "platform/progress_view.h"

#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zk46 {

// The one progress dialog: a status line, a bar and Cancel. Cancelling only
// records the request (the worker reads the flag) and calls the callback.
// start() resets caption, bar (0 .. maximum), status, the flag and the
// callback; it neither shows nor hides the dialog.
class TProgressCancelForm final : public QDialog, public progress_view {
    Q_OBJECT

public:
    explicit TProgressCancelForm(QWidget* parent = nullptr);
    ~TProgressCancelForm() override;

    void set_caption(const std::string& caption) override;
    void set_status(const std::string& text) override;
    void set_position(int position) override;
    void show() override { QDialog::show(); }
    void hide() override { QDialog::hide(); }

    [[nodiscard]] QProgressBar* progress_bar() const { return ProgressBar; }
    [[nodiscard]] QPushButton* cancel_button() const { return ButtonCancel; }

protected:
    void started(const std::string& caption, int maximum, const std::string& status) override;
    void reject() override;

private:
    void ButtonCancelClick();

    QProgressBar* ProgressBar;
    QPushButton* ButtonCancel;
    QLabel* LabelStatus;
};

extern TProgressCancelForm* ProgressCancelForm;

}  // namespace zk46
