#include "app/results_form.h"

namespace zk46 {

TResultsForm* ResultsForm = nullptr;

TResultsForm::TResultsForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultsForm"));
}

}  // namespace zk46
