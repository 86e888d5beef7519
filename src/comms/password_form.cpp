#include "comms/password_form.h"

namespace zk46 {

TFPassword* FPassword = nullptr;

TFPassword::TFPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FPassword"));
}

}  // namespace zk46
