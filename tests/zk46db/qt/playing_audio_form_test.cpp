/*
 * Checks the playing dialog and the player behind it against a null audio output, whose pull calls
 * take sound at once, as a device would over time. Playing runs a modal loop that blocks the
 * caller, so a test queues its pulls and clicks through modal_driver first and checks the outcome
 * after the loop returns. A form is the installed audio view while it lives, so each test that
 * needs one builds its own. The last test alone uses the program's Qt output.
 */
#include "zk46db/playing_audio_form.h"

#include "platform/audio.h"
#include "platform/qt/qt_audio_output.h"
#include "support/qt/qt_test_main.h"
#include "support/scripted_ui.h"
#include "zk46db/wave_format.h"

#include <QAudioDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace zk46 {

namespace {

// The size counts the sound alone, without the header, so it is also what the output's played
// buffer holds after a full run: wave_of(32000) plays 32000 bytes.
std::string wave_of(std::size_t pcm_bytes)
{
    return wave_header(static_cast<std::uint32_t>(pcm_bytes)) + std::string(pcm_bytes, 'x');
}

// Counts how often a widget is shown.
class show_counter final : public QObject {
public:
    explicit show_counter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counting the events catches a dialog that opened and closed again, which isVisible()
        // would miss once the run is over.
        if (event->type() == QEvent::Show)
            ++shows;
        // False lets the event go on to the widget, so counting does not change how it shows.
        return false;
    }
    int shows = 0;
};

// Runs a step once the dialog's modal loop is up; a dialog still showing
// after a few seconds is stopped, so that a fault fails the test instead of
// hanging it.
class modal_driver {
public:
    // Has to be made before the call that blocks: the zero timer fires only when an event loop
    // runs, which here is the dialog's own.
    modal_driver(TPlayingAudioForm& form, std::function<void()> step)
    {
        QTimer::singleShot(0, &form, std::move(step));
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &form, [&form, this] {
            // Read before reject(), which hides the form.
            timed_out = form.isVisible();
            form.reject();
        });
        watchdog.start(5000);
    }
    QTimer watchdog;
    bool timed_out = false;
};

}  // namespace

class PlayingAudioFormTest : public QObject {
    Q_OBJECT

private slots:
    void laidOutWithStopAndNoMinimiseOrMaximiseBox()
    {
        TPlayingAudioForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Playing Audio"));
        // The close box X11 window managers give every window is the only one.
        QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(form.size(), QSize(221, 80));
        QCOMPARE(form.LabelPlaying->geometry().left(), 0);
        QCOMPARE(form.LabelPlaying->geometry().top(), 16);
        QCOMPARE(form.LabelPlaying->width(), 213);
        QVERIFY(form.LabelPlaying->alignment() & Qt::AlignHCenter);
        QCOMPARE(form.BtnStop->text(), QStringLiteral("Stop"));
        QCOMPARE(form.BtnStop->geometry(), QRect(72, 47, 75, 25));
        QCOMPARE(installed_audio().view, static_cast<playing_audio_view*>(&form));
    }

    void theDialogGoesAwayWithItsForm()
    {
        {
            TPlayingAudioForm form;
            QVERIFY(installed_audio().view == &form);
        }
        QVERIFY(installed_audio().view == nullptr);
    }

    void closesItselfOnceTheLastPieceHasPlayed()
    {
        TPlayingAudioForm form;
        null_audio_output output;
        const auto wave = std::make_shared<const audio_data>(wave_of(32000));
        QString shown_label;
        modal_driver driver(form, [&] {
            shown_label = form.LabelPlaying->text();
            // The second number limits the bytes taken, here 4194304 and far above the wave's
            // 32000, so the pull reaches the end of the sound.
            output.pull(4096, 1 << 22);
        });
        play_wave(output, form, "Evacuate", wave);
        QVERIFY(!driver.timed_out);
        QCOMPARE(shown_label, QStringLiteral("Playing 'Evacuate'"));
        QCOMPARE(output.played.size(), std::size_t{32000});
        QVERIFY(!form.isVisible());
        QVERIFY(!output.opened);
    }

    void stopEndsAPlaybackThatNeverEnds()
    {
        TPlayingAudioForm form;
        null_audio_output output;
        Taudio_player player(output, form);
        int asked = 0;
        // A signal repeating forever: a second of silence per call, never the end.
        QVERIFY(player.start([&](Taudio_player& p) {
            ++asked;
            p.queue_silence(1000);
            return false;
        }));
        // start() fills the queue before anything plays, so the signal has been asked once per
        // piece kept ahead.
        QCOMPARE(asked, Taudio_player::pieces_ahead);
        modal_driver driver(form, [&] {
            // A second is 32000 bytes here, so this plays five of the queued pieces and the player
            // asks for five more, which the count after the run checks.
            output.pull(32000, 5 * 32000);
            QVERIFY(form.isVisible());
            QTest::mouseClick(form.BtnStop, Qt::LeftButton);
        });
        player.play_modal("Alert tone");
        QVERIFY(!driver.timed_out);
        QVERIFY(!form.isVisible());
        QCOMPARE(output.played.size(), std::size_t{5 * 32000});
        QCOMPARE(asked, Taudio_player::pieces_ahead + 5);
        QVERIFY(output.source == nullptr);
        QVERIFY(!output.opened);
        // A late end of playback is ignored: nothing is watched any more.
        form.end_modal();
        QCOMPARE(form.LabelPlaying->text(), QStringLiteral("Playing ''"));
    }

    void withNoSoundDeviceAnErrorBoxAndNoDialog()
    {
        test::scripted_ui ui;
        TPlayingAudioForm form;
        show_counter shown(form);
        null_audio_output output(false);
        play_wave(output, form, "Chime", std::make_shared<const audio_data>(wave_of(64)));
        QCOMPARE(ui.message_texts(), std::vector<std::string>{"No sound output is available to play 'Chime'"});
        QCOMPARE(shown.shows, 0);
    }

    void theProgramsOutputWithoutADeviceRefusesToOpen()
    {
        if (!QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("this machine has a sound device");
        qt_audio_output speaker;
        QVERIFY(!speaker.open(panel_sample_rate));
        // Covers stop() on an output that never opened.
        speaker.stop();
    }
};

}  // namespace zk46

ZK46_QT_TEST_MAIN(zk46::PlayingAudioFormTest)
#include "playing_audio_form_test.moc"
