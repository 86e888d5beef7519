#include "app/progress_cancel_form.h"

namespace zk46 {

TProgressCancelForm* ProgressCancelForm = nullptr;

TProgressCancelForm::TProgressCancelForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressCancelForm"));
}

}  // namespace zk46
