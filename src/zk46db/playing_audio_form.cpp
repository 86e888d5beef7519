#include "zk46db/playing_audio_form.h"

namespace zk46 {

TPlayingAudioForm* PlayingAudioForm = nullptr;

TPlayingAudioForm::TPlayingAudioForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PlayingAudioForm"));
}

}  // namespace zk46
