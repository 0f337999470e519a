#include "platform/EventSound.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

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
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(plat::EventSound::Play(QStringLiteral("no-such-sound-anywhere")));
    EXPECT_FALSE(plat::EventSound::Play(QStringLiteral("trash-empty")));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
