#include "platform/EventSound.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The sound drivers the audio library has loaded into this process: it loads
// one only to connect to an output.
QStringList LoadedSoundDrivers() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("unreadable /proc/self/maps")};
    const QRegularExpression driver(QStringLiteral("/libcanberra-[0-9.]+/\\S+"));
    QStringList drivers;
    for (const QString& line : QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch found = driver.match(line);
        if (found.hasMatch() && !drivers.contains(found.captured())) drivers << found.captured();
    }
    return drivers;
}

TEST(EventSoundTest, RecorderHearsInsteadOfTheSpeakers) {
    {
        plat::EventSound::Recorder outer;
        {
            plat::EventSound::Recorder inner;
            EXPECT_TRUE(plat::EventSound::Play(QStringLiteral("trash-empty")));
            EXPECT_EQ(inner.Names(), QStringList{QStringLiteral("trash-empty")});
        }
        EXPECT_TRUE(plat::EventSound::Play(QStringLiteral("dialog-warning")));
        EXPECT_EQ(outer.Names(), QStringList{QStringLiteral("dialog-warning")});
        EXPECT_FALSE(plat::EventSound::Play(QString())) << "no name, no sound";
    }
}

TEST(EventSoundTest, PlayingWithoutAnAudioOutputIsQuietAndQuick) {
    // The test's own runtime folder holds no sound server.
    qunsetenv("PULSE_SERVER");
    if (!QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*D*p")}, QDir::System).isEmpty()) {
        GTEST_SKIP() << "this machine has a sound card";
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::EventSound::Play(QStringLiteral("no-such-sound-anywhere")));
    EXPECT_FALSE(plat::EventSound::Play(QStringLiteral("trash-empty")));
    // Quick: no connection was tried, so no driver came in to make one.
    EXPECT_EQ(LoadedSoundDrivers().join(u' ').toStdString(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
