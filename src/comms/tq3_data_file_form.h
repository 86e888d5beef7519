#pragma once

#include <QDialog>

namespace zk46 {

class TTQ3DataFile final : public QDialog {
    Q_OBJECT

public:
    explicit TTQ3DataFile(QWidget* parent = nullptr);
};

extern TTQ3DataFile* TQ3DataFile;

}  // namespace zk46
