#include "comms/select_panel_form.h"

namespace zk46 {

TFSelectPanel* FSelectPanel = nullptr;

TFSelectPanel::TFSelectPanel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSelectPanel"));
}

}  // namespace zk46
