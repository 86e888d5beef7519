#pragma once

#include <QDialog>

namespace zk46 {

class TPlayingAudioForm final : public QDialog {
    Q_OBJECT

public:
    explicit TPlayingAudioForm(QWidget* parent = nullptr);
};

extern TPlayingAudioForm* PlayingAudioForm;

}  // namespace zk46
