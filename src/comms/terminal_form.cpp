#include "comms/terminal_form.h"

namespace zk46 {

TTerminalf* Terminalf = nullptr;

TTerminalf::TTerminalf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Terminalf"));
}

}  // namespace zk46
