#include "comms/tq3_prog_form.h"

namespace zk46 {

TFTQ3Prog* FTQ3Prog = nullptr;

TFTQ3Prog::TFTQ3Prog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTQ3Prog"));
}

}  // namespace zk46
