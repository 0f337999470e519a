#include "platform/EventSound.h"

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

TEST(EventSoundTest, PlayingWithoutASoundOrAnAudioDeviceIsQuiet) {
    // Build machines have no audio device; either way nothing may throw or block.
    (void)plat::EventSound::Play(QStringLiteral("no-such-sound-anywhere"));
    (void)plat::EventSound::Play(QStringLiteral("trash-empty"));
    SUCCEED();
}

}  // namespace
