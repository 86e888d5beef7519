#pragma once

#include "platform/audio.h"

#include <QElapsedTimer>

#include <memory>

class QAudioSink;
class QTimer;

namespace zk46 {

// The default sound device through QAudioSink in pull mode: the sink asks for
// samples on the UI thread as its buffer drains, so the source is only ever
// touched there.
class qt_audio_output final : public audio_output {
public:
    qt_audio_output();
    ~qt_audio_output() override;
    qt_audio_output(const qt_audio_output&) = delete;
    qt_audio_output& operator=(const qt_audio_output&) = delete;

    bool open(int sample_rate) override;
    void start(audio_pcm_source& source) override;
    void stop() override;

private:
    class pcm_device;

    void watch_drain();

    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<pcm_device> device;
    std::unique_ptr<QTimer> drain_timer;
    // Since when the source has had nothing more to give.
    QElapsedTimer dry_since;
    int rate = 0;
};

}  // namespace zk46
