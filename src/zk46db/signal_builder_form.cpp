#include "zk46db/signal_builder_form.h"

#include "platform/qt/form_border.h"

namespace zk46 {

TZK46SignalBuilderForm* ZK46SignalBuilderForm = nullptr;

TZK46SignalBuilderForm::TZK46SignalBuilderForm(QWidget* parent) : QDialog(parent)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("ZK46SignalBuilderForm"));
}

}  // namespace zk46
