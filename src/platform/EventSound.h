#pragma once

#include <QString>
#include <QStringList>

namespace plat {

// Short event sounds of the desktop's sound theme (the freedesktop sound
// naming: "trash-empty", "dialog-warning" …), played through libcanberra.
//
// Playing never waits for the sound and never reports anything to the user:
// a theme without the sound, a machine without an audio device or a sound
// server that doesn't answer all leave the event silent, as a missing sound
// file would.
class EventSound {
public:
    // Starts the named sound and returns at once. True when the sound went
    // out to the audio system (or, under a Recorder, was recorded).
    static bool Play(const QString& name);

    // While one lives, Play records the names asked for instead of playing
    // them, so a test hears nothing and can see what would have sounded.
    class Recorder {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;
        QStringList Names() const { return mNames; }

    private:
        friend class EventSound;
        QStringList mNames;
        Recorder* mOuter;
    };
};

}  // namespace plat
