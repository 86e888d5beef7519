#include "app/change_entry_form.h"

namespace zk46 {

TChangeEntry* ChangeEntry = nullptr;

TChangeEntry::TChangeEntry(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangeEntry"));
}

}  // namespace zk46
