#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zk46 {

// The one progress dialog: a status line, a bar and Cancel. Cancelling only
// records the request (the worker reads the flag) and calls the callback.
class TProgressCancelForm final : public QDialog {
    Q_OBJECT

public:
    explicit TProgressCancelForm(QWidget* parent = nullptr);

    // Resets caption, bar (0 .. maximum), status, the flag and the callback;
    // neither shows nor hides the dialog.
    void start(const std::string& caption, int maximum, const std::string& status);
    void set_status(const std::string& text);

    [[nodiscard]] QProgressBar* progress_bar() const { return ProgressBar; }
    [[nodiscard]] QPushButton* cancel_button() const { return ButtonCancel; }

    std::atomic<bool> cancelled{false};
    // Runs on the UI thread when Cancel is pressed; assign after start().
    std::function<void()> on_cancel;

protected:
    void reject() override;

private:
    void ButtonCancelClick();

    QProgressBar* ProgressBar;
    QPushButton* ButtonCancel;
    QLabel* LabelStatus;
};

extern TProgressCancelForm* ProgressCancelForm;

}  // namespace zk46
