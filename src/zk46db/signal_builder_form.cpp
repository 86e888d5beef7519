#include "zk46db/signal_builder_form.h"

namespace zk46 {

TZK46SignalBuilderForm* ZK46SignalBuilderForm = nullptr;

TZK46SignalBuilderForm::TZK46SignalBuilderForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZK46SignalBuilderForm"));
}

}  // namespace zk46
