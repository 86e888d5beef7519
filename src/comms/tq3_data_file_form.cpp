#include "comms/tq3_data_file_form.h"

namespace zk46 {

TTQ3DataFile* TQ3DataFile = nullptr;

TTQ3DataFile::TTQ3DataFile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TQ3DataFile"));
}

}  // namespace zk46
