#include "platform/qt/qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

namespace zk46 {

namespace {

// How often a drained source looks whether the device has played its last
// samples.
constexpr int drain_poll_ms = 20;

}  // namespace

// The sink's view of the source: a sequential read-only device that counts
// what it has handed over and notes when the source has nothing more.
class qt_audio_output::pcm_device final : public QIODevice {
public:
    explicit pcm_device(audio_pcm_source& source) : source(source) {}

    bool isSequential() const override { return true; }

    audio_pcm_source& source;
    qint64 pulled = 0;
    bool dry = false;

protected:
    qint64 readData(char* data, qint64 max_size) override
    {
        if (max_size <= 0)
            return 0;
        const std::size_t got = source.read_pcm(data, static_cast<std::size_t>(max_size));
        pulled += static_cast<qint64>(got);
        dry = got == 0;
        return static_cast<qint64>(got);
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

qt_audio_output::qt_audio_output() = default;

qt_audio_output::~qt_audio_output()
{
    stop();
}

bool qt_audio_output::open(int sample_rate)
{
    stop();
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (speaker.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(sample_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!speaker.isFormatSupported(format))
        return false;
    sink = std::make_unique<QAudioSink>(speaker, format);
    rate = sample_rate;
    return true;
}

void qt_audio_output::start(audio_pcm_source& source)
{
    if (!sink)
        return;
    device = std::make_unique<pcm_device>(source);
    // Unbuffered: QIODevice would otherwise read ahead of the sink and keep
    // samples the player has already counted as played.
    device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    drain_timer = std::make_unique<QTimer>();
    drain_timer->setInterval(drain_poll_ms);
    QObject::connect(drain_timer.get(), &QTimer::timeout, [this] { watch_drain(); });
    drain_timer->start();
    sink->start(device.get());
}

void qt_audio_output::watch_drain()
{
    if (!device || !device->dry) {
        dry_since.invalidate();
        return;
    }
    if (!dry_since.isValid())
        dry_since.start();
    // The sink goes idle as soon as the source is dry, while its buffer
    // still holds the last samples: only what it has played counts.
    if (!output_drained(device->pulled, sink->processedUSecs(), sink->bufferSize(), dry_since.elapsed(), rate))
        return;
    // Once: a source that has not ended (its provider still owes pieces)
    // is asked again only after it has had more to give.
    device->dry = false;
    dry_since.invalidate();
    device->source.played_out();
}

void qt_audio_output::stop()
{
    if (drain_timer)
        drain_timer->stop();
    if (sink)
        sink->stop();
    sink.reset();
    drain_timer.reset();
    device.reset();
}

}  // namespace zk46
