/*
 * Runs the modal dialog that picks a panel and returns its device path. The constructor installs
 * it as the selection view; ask_panel opens it, showing it refills the list, and each refill or
 * change of choice updates OK. The path is read from the list after the dialog closes.
 */
#include "comms/select_panel_form.h"

#include "comms/panel_combo_widget.h"
#include "comms/panel_login.h"
#include "comms/usb_device.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"

#include <QLabel>
#include <QPushButton>

namespace zk46 {

TFSelectPanel* FSelectPanel = nullptr;

TFSelectPanel::TFSelectPanel(QWidget* parent) : QDialog(parent)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("FSelectPanel"));
    setWindowTitle(QStringLiteral("Select Panel"));
    setFixedSize(339, 112);

    Label1 = new QLabel(QStringLiteral("Panel:"), this);
    Label1->move(16, 24);
    PanelComboBox = new panel_combo_widget(this);
    PanelComboBox->setGeometry(80, 21, 243, 23);
    // Starts at y 112, just where the plain form ends, so it has room only after refill_panel_list
    // grows the form to 184.
    LNoPanel = new QLabel(this);
    LNoPanel->setGeometry(16, 112, 307, 64);
    LNoPanel->setWordWrap(true);
    LNoPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LNoPanel->hide();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(160, 72, 75, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(248, 72, 75, 25);
    CancelButton->setAutoDefault(false);

    connect(PanelComboBox, &QComboBox::currentIndexChanged, this, [this] { PanelComboBoxChange(); });
    PanelComboBox->on_drop_down = [this] { refill_panel_list(); };
    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The dialog is accepted only while PanelComboBoxChange has left OK enabled.
        if (OKButton->isEnabled())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    installed_panel_selection_view.install(this);
}

TFSelectPanel::~TFSelectPanel()
{
    // Takes the pointer out of the installed view before the dialog is gone, so that no caller
    // reaches a destroyed object.
    installed_panel_selection_view.uninstall(this);
}

void TFSelectPanel::refill_panel_list()
{
    PanelComboBox->refill(isVisible());
    // The note takes room below the buttons only while it shows.
    const QString note = to_qstring(no_panel_note(PanelComboBox->panels()));
    LNoPanel->setText(note);
    LNoPanel->setVisible(!note.isEmpty());
    set_fixed_size_about_centre(*this, 339, note.isEmpty() ? 112 : 184);
    // Called directly because a refill can leave the index as it was, and then the combo box sends
    // no change signal although the panels differ.
    PanelComboBoxChange();
}

void TFSelectPanel::PanelComboBoxChange()
{
    OKButton->setEnabled(panel_choosable(PanelComboBox->panels(), PanelComboBox->currentIndex()));
}

void TFSelectPanel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs inside Qt's event delivery, which exceptions must not cross; the refill therefore goes
    // through guarded.
    guarded([this] { refill_panel_list(); });
}

std::optional<std::string> TFSelectPanel::ask_panel()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const int index = PanelComboBox->currentIndex();
    // Cancel and an unusable choice look the same to the caller: both give no path. The test also
    // has to precede the cast below, which would turn -1 into a huge position.
    if (!panel_choosable(PanelComboBox->panels(), index))
        return std::nullopt;
    return PanelComboBox->panels()[static_cast<std::size_t>(index)].path;
}

}  // namespace zk46
