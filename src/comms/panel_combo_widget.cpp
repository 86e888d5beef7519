/*
 * Shows the listed USB panels in a combo box. Opening the list runs on_drop_down, but the widget
 * does not call refill itself: the owner's callback has to do so for the items to be renewed.
 */
#include "comms/panel_combo_widget.h"

#include "comms/panel_login.h"
#include "comms/usb_device.h"
#include "platform/qt/combo.h"
#include "platform/qt/guarded.h"

namespace zk46 {

panel_combo_widget::panel_combo_widget(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void panel_combo_widget::refill(bool dialog_visible)
{
    // Kept alongside the items, so an item's index also finds its panel in panels().
    listed = usb_device().list_usb_panels();
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (const usb_panel& panel : listed)
        names.push_back(panel.name);
    update_combo_items(*this, names);
    setCurrentIndex(panel_selection_after_refill(dialog_visible, currentIndex(), count()));
}

void panel_combo_widget::showPopup()
{
    // Runs before the base class opens the list, so items changed by the callback are the ones
    // shown.
    guarded([this] {
        if (on_drop_down)
            on_drop_down();
    });
    QComboBox::showPopup();
}

}  // namespace zk46
