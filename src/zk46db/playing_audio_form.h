#pragma once

#include "zk46db/audio_player.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace zk46 {

// "Playing Audio": shown modally while a recording or signal plays, with the
// Stop button. It installs itself as the player's dialog.
class TPlayingAudioForm final : public QDialog, public playing_audio_view {
    Q_OBJECT

public:
    explicit TPlayingAudioForm(QWidget* parent = nullptr);
    ~TPlayingAudioForm() override;

    // Shows "Playing '" + title + "'" and watches the player; none stops
    // watching, so that a late end of playback is ignored.
    void set_player(const std::string& title, Taudio_player* watched);
    void BtnStopClick();

    void run_modal(const std::string& title, Taudio_player& player) override;
    void end_modal() override;

    QLabel* LabelPlaying;
    QPushButton* BtnStop;

private:
    Taudio_player* player = nullptr;
};

extern TPlayingAudioForm* PlayingAudioForm;

}  // namespace zk46
