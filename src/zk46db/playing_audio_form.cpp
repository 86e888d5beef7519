/*
 * Builds the small dialog that stays up while audio plays and closes it when playback ends or the
 * user presses Stop. The first instance made registers itself as the installed audio view.
 * run_modal sets the title, holds the player pointer while exec runs and drops it on return;
 * end_modal closes the dialog during that time.
 */
#include "zk46db/playing_audio_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"

#include <QLabel>
#include <QPushButton>

namespace zk46 {

TPlayingAudioForm* PlayingAudioForm = nullptr;

TPlayingAudioForm::TPlayingAudioForm(QWidget* parent) : QDialog(parent)
{
    set_form_border(*this, border_style::dialog, no_border_icons);
    setObjectName(QStringLiteral("PlayingAudioForm"));
    setWindowTitle(QStringLiteral("Playing Audio"));
    QFont face(QStringLiteral("Segoe UI"));
    face.setPixelSize(12);
    setFont(face);
    setFixedSize(221, 80);

    LabelPlaying = new QLabel(QStringLiteral("Playing '...'"), this);
    LabelPlaying->setObjectName(QStringLiteral("LabelPlaying"));
    LabelPlaying->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelPlaying->setGeometry(0, 16, 213, 17);
    BtnStop = new QPushButton(QStringLiteral("Stop"), this);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnStop->setGeometry(72, 47, 75, 25);
    BtnStop->setDefault(true);
    connect(BtnStop, &QPushButton::clicked, this, [this] { BtnStopClick(); });

    if (!installed_audio().view)
        installed_audio().view = this;
}

TPlayingAudioForm::~TPlayingAudioForm()
{
    // Another instance may hold the registration, so a dialog withdraws just its own.
    if (installed_audio().view == this)
        installed_audio().view = nullptr;
}

void TPlayingAudioForm::set_player(const std::string& title, Taudio_player* watched)
{
    LabelPlaying->setText(to_qstring("Playing '" + title + "'"));
    player = watched;
}

void TPlayingAudioForm::BtnStopClick()
{
    reject();
}

void TPlayingAudioForm::run_modal(const std::string& title, Taudio_player& playing)
{
    set_player(title, &playing);
    // Returns on Stop through reject as well as on end_modal through accept. The result is
    // dropped, so both end alike for the caller.
    exec();
    set_player("", nullptr);
}

void TPlayingAudioForm::end_modal()
{
    if (!player)
        return;
    if (isVisible())
        accept();
}

}  // namespace zk46
