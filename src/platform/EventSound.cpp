#include "platform/EventSound.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <canberra.h>

namespace plat {

namespace {

EventSound::Recorder* gRecorder = nullptr;

// A sound server, or a sound card with an output, to play through. Without
// one the audio libraries would only complain on the terminal.
bool HasAudioOutput() {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && (QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) ||
                               QFileInfo::exists(runtime + QStringLiteral("/pipewire-0")))) {
        return true;
    }
    // ALSA playback devices are named pcmC<card>D<device>p.
    const QStringList outputs =
        QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*D*p")}, QDir::System | QDir::Files);
    return !outputs.isEmpty();
}

// One context for the process, opened on first use. A context that can't be
// made or connected is remembered, so a machine without audio pays for the
// attempt once, not with every sound.
class SoundContext {
public:
    static SoundContext& Get() {
        static SoundContext context;
        return context;
    }

    bool Play(const QByteArray& name) {
        if (mContext == nullptr) return false;
        return ca_context_play(mContext, 0, CA_PROP_EVENT_ID, name.constData(), nullptr) == CA_SUCCESS;
    }

    SoundContext(const SoundContext&) = delete;
    SoundContext& operator=(const SoundContext&) = delete;

private:
    SoundContext() {
        if (!HasAudioOutput() || ca_context_create(&mContext) != CA_SUCCESS) {
            mContext = nullptr;
            return;
        }
        const QByteArray application = QCoreApplication::applicationName().toUtf8();
        if (!application.isEmpty()) {
            ca_context_change_props(mContext, CA_PROP_APPLICATION_NAME, application.constData(), nullptr);
        }
        if (ca_context_open(mContext) != CA_SUCCESS) {
            ca_context_destroy(mContext);
            mContext = nullptr;
        }
    }
    ~SoundContext() {
        if (mContext != nullptr) ca_context_destroy(mContext);
    }

    ca_context* mContext = nullptr;
};

}  // namespace

bool EventSound::Play(const QString& name) {
    if (name.isEmpty()) return false;
    if (gRecorder != nullptr) {
        gRecorder->mNames << name;
        return true;
    }
    return SoundContext::Get().Play(name.toUtf8());
}

EventSound::Recorder::Recorder() : mOuter(gRecorder) { gRecorder = this; }

EventSound::Recorder::~Recorder() {
    if (gRecorder == this) gRecorder = mOuter;
}

}  // namespace plat
