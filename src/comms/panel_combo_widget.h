#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

namespace zk46 {

struct usb_panel;

// The connected panels by name, listed afresh each time the list drops down,
// so that a panel plugged in meanwhile is offered.
class panel_combo_widget final : public QComboBox {
public:
    explicit panel_combo_widget(QWidget* parent = nullptr);

    // Lists the panels again and selects as a refill does; the link, if open,
    // is closed by the listing.
    void refill(bool dialog_visible);
    // The panels the items show, in the same order.
    [[nodiscard]] const std::vector<usb_panel>& panels() const { return listed; }

    std::function<void()> on_drop_down;

protected:
    void showPopup() override;

private:
    std::vector<usb_panel> listed;
};

}  // namespace zk46
