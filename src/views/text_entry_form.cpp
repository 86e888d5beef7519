#include "views/text_entry_form.h"

namespace zk46 {

TTextEntry* TextEntry = nullptr;

TTextEntry::TTextEntry(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextEntry"));
}

}  // namespace zk46
