/*
 * Tests for the picture accessors. Each accessor gives a shared picture that is loaded on first
 * use, from the compiled-in resources or from a folder named through ResourceFolderOverride, and
 * kept only once a load succeeds. The fixture clears the kept pictures before and after every
 * test, so the load log starts empty each time. UseFolderWithout copies the resource files into a
 * scratch folder, leaving out the names given, and points loading at that folder.
 * LoadLogForTesting lists the file names read, in order, so the tests can count reads and see
 * whether a mask file is read along with its picture.
 */
#include "model/BundlePictures.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <optional>

namespace {

using Accessor = std::function<fw::PicturePtr()>;

// Each test starts with nothing kept and the compiled-in pictures.
class BundlePicturesTest : public ::testing::Test {
protected:
    // Clearing first stops pictures kept by an earlier test from hiding reads that this test
    // expects in the load log.
    void SetUp() override { BundlePictures::ForgetAllForTesting(); }
    void TearDown() override {
        // The override is dropped before the final clear, so nothing kept from the scratch folder
        // outlives the test.
        mFolderOverride.reset();
        BundlePictures::ForgetAllForTesting();
    }

    // A folder holding copies of the compiled-in files, except those named.
    void UseFolderWithout(const QStringList& left_out) {
        // Copies each listed file from the ":/pictures/" resource prefix; a failed copy stops this
        // helper and fails the test, naming the file.
        for (const QString& name : BundlePictures::FileNames()) {
            if (left_out.contains(name)) continue;
            ASSERT_TRUE(QFile::copy(QStringLiteral(":/pictures/") + name, mFolder.FilePath(name))) << name.toStdString();
        }
        // Clearing after the override is set makes later calls read from the folder instead of
        // returning pictures already kept from the resources.
        mFolderOverride.emplace(mFolder.Path());
        BundlePictures::ForgetAllForTesting();
    }

    testsupport::ScratchFolder mFolder;
    // Empty unless the test calls UseFolderWithout; TearDown resets it.
    std::optional<BundlePictures::ResourceFolderOverride> mFolderOverride;
};

TEST_F(BundlePicturesTest, EveryPictureIsCompiledIn) {
    // Pairs each accessor with its name, so a failure message says which picture failed.
    const std::vector<std::pair<const char*, Accessor>> all = {
        {"UpdateIcon1", UpdateIcon1}, {"UpdateIcon2", UpdateIcon2}, {"AppAlertIconX", AppAlertIconX},
        {"openedPadLockIconX", openedPadLockIconX}, {"closedPadLockIconX", closedPadLockIconX},
        {"AppAlertIconXMask", AppAlertIconXMask}, {"PadLockIconXMask", PadLockIconXMask},
        {"CancelPict", CancelPict}, {"CancelPictMask", CancelPictMask}, {"QuestionMark", QuestionMark},
        {"QuestionMarkMask", QuestionMarkMask}, {"RemoveButtonPict", RemoveButtonPict},
        {"AddButtonPict", AddButtonPict}, {"switchmovefromleft", switchmovefromleft},
        {"switchmovefromright", switchmovefromright}, {"switchOff", switchOff},
        {"switchOffPressed", switchOffPressed}, {"switchOn", switchOn}, {"switchOnPressed", switchOnPressed},
        {"PrefsVersionCheckIcon", PrefsVersionCheckIcon}, {"PrefsVersionCheckMask", PrefsVersionCheckMask},
        {"GeneralPreferences", GeneralPreferences}, {"GeneralPreferencesMask", GeneralPreferencesMask},
        {"Reveal", Reveal}, {"RevealPressed", RevealPressed}, {"RevealRollover", RevealRollover},
        {"RevealMask", RevealMask}, {"Reveal_Selected", Reveal_Selected}, {"AboutBanner", AboutBanner},
        {"switchmask", switchmask}, {"DranulLogo", DranulLogo},
    };
    // Guards the list against an entry being dropped or added, so the FileNames count is compared
    // with a complete list.
    ASSERT_EQ(all.size(), 31u);
    EXPECT_EQ(BundlePictures::FileNames().size(), 31);
    for (const auto& [name, accessor] : all) {
        const fw::PicturePtr picture = accessor();
        ASSERT_TRUE(picture) << name;
        // The second call must return the identical pointer, which shows the first result was
        // kept.
        EXPECT_EQ(accessor(), picture) << name << ": the same object on every call";
    }
    // Every accessor is called twice, yet each of the 31 files appears once in the log, so masks
    // loaded with their pictures are not read again through their own accessors.
    EXPECT_EQ(BundlePictures::LoadLogForTesting().size(), 31) << "each file read once";
}

// The sizes the windows and controls are laid out for.
TEST_F(BundlePicturesTest, PicturesHaveTheSizesTheirUsersNeed) {
    // Each case gives the expected width and height in pixels of one picture.
    const struct {
        const char* name;
        Accessor accessor;
        int width, height;
    } cases[] = {
        {"switchOn", switchOn, 93, 28},           {"switchmask", switchmask, 93, 28},
        {"QuestionMark", QuestionMark, 128, 128}, {"AddButtonPict", AddButtonPict, 23, 20},
        {"RemoveButtonPict", RemoveButtonPict, 23, 20}, {"CancelPict", CancelPict, 16, 16},
        {"closedPadLockIconX", closedPadLockIconX, 64, 64}, {"PadLockIconXMask", PadLockIconXMask, 64, 64},
        {"AppAlertIconX", AppAlertIconX, 64, 64}, {"AboutBanner", AboutBanner, 534, 303},
        {"DranulLogo", DranulLogo, 152, 37},     {"UpdateIcon1", UpdateIcon1, 70, 70},
        {"GeneralPreferences", GeneralPreferences, 32, 32},
    };
    for (const auto& c : cases) {
        const fw::PicturePtr picture = c.accessor();
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->Width(), c.width) << c.name;
        EXPECT_EQ(picture->Height(), c.height) << c.name;
    }
    // Reveal's exact size is not fixed here; only its mask has to match it.
    EXPECT_EQ(Reveal()->Width(), RevealMask()->Width());
    EXPECT_EQ(Reveal()->Height(), RevealMask()->Height());
}

TEST_F(BundlePicturesTest, MaskedPictureTakesItsMaskOnce) {
    // With no file left out, the folder holds a copy of every picture.
    UseFolderWithout({});
    const fw::PicturePtr on = switchOn();
    ASSERT_TRUE(on);
    // The mask is read right after its picture, and its file name differs from the accessor name
    // switchmask.
    EXPECT_EQ(BundlePictures::LoadLogForTesting(), (QStringList{"switchOn.png", "switch-mask.png"}));
    ASSERT_TRUE(on->HasMask());
    // This returns the mask already kept; the log checked below gains no extra read for it.
    const fw::PicturePtr mask = switchmask();
    EXPECT_EQ(on->Mask()->Pixel(0, 0), mask->Pixel(0, 0));
    EXPECT_EQ(on->Mask()->Pixel(0, 0), 0xFFFFFFu) << "the pill's corner is clear";
    EXPECT_EQ(on->Mask()->Pixel(46, 14), 0x000000u) << "its middle is opaque";

    // A user's change to the kept picture is not undone by a later call.
    on->Mask()->SetPixel(46, 14, 0x808080);
    // The kept picture is the one shared object, so a change made through one caller is seen by
    // every later call.
    EXPECT_EQ(switchOn()->Mask()->Pixel(46, 14), 0x808080u);

    // switchOff uses the same mask file, so only switchOff.png is added to the log.
    ASSERT_TRUE(switchOff());
    EXPECT_EQ(BundlePictures::LoadLogForTesting(),
              (QStringList{"switchOn.png", "switch-mask.png", "switchOff.png"}))
        << "the mask picture is read once and shared";
}

TEST_F(BundlePicturesTest, MissingFileGivesNothingAndIsTriedAgain) {
    UseFolderWithout({"Reveal.png"});
    // A missing picture gives nullptr, and its mask is never tried.
    EXPECT_EQ(Reveal(), nullptr);
    EXPECT_EQ(BundlePictures::LoadLogForTesting(), QStringList{"Reveal.png"}) << "its mask is not loaded";

    // Once the file is restored, the next call reads it again, which shows the failure was not
    // kept.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/pictures/Reveal.png"), mFolder.FilePath("Reveal.png")));
    const fw::PicturePtr reveal = Reveal();
    ASSERT_TRUE(reveal);
    EXPECT_TRUE(reveal->HasMask());
    // Reveal.png appears twice: once for the failed call and once for the successful one, followed
    // by its mask.
    EXPECT_EQ(BundlePictures::LoadLogForTesting(),
              (QStringList{"Reveal.png", "Reveal.png", "RevealMask.png"}));
}

TEST_F(BundlePicturesTest, UnreadableFileGivesNothing) {
    UseFolderWithout({"AboutBanner.png"});
    // Replaces the copy with bytes that cannot be decoded as a picture.
    QFile junk(mFolder.FilePath("AboutBanner.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_EQ(AboutBanner(), nullptr);
    EXPECT_EQ(AboutBanner(), nullptr);
    // Both calls read the file, so a failed decode is not kept either.
    EXPECT_EQ(BundlePictures::LoadLogForTesting().size(), 2);
}

TEST_F(BundlePicturesTest, MaskedPictureWithoutItsMaskFileStillShows) {
    // Only the mask file is missing; the picture file itself is present.
    UseFolderWithout({"QuestionMarkMask.png"});
    const fw::PicturePtr badge = QuestionMark();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->HasMask());
    // A picture without its mask is still kept and returned on later calls.
    EXPECT_EQ(QuestionMark(), badge);
}

TEST_F(BundlePicturesTest, TransparentPictureGainsNoMask) {
    // These three pictures use transparency rather than a separate mask.
    for (const Accessor& accessor : {Accessor(AppAlertIconX), Accessor(openedPadLockIconX),
                                     Accessor(closedPadLockIconX)}) {
        const fw::PicturePtr picture = accessor();
        ASSERT_TRUE(picture);
        // Transparent() is expected to be exactly 1 for these pictures.
        EXPECT_EQ(picture->Transparent(), 1);
        EXPECT_FALSE(picture->HasMask());
        EXPECT_EQ(picture->Pixel(0, 0), 0xFFFFFFu) << "outside the shape is white, so it is not drawn";
    }
}

TEST_F(BundlePicturesTest, UpdateIconFramesAreTwoObjects) {
    const fw::PicturePtr first = UpdateIcon1();
    const fw::PicturePtr second = UpdateIcon2();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    fw::PicturePtr backdrop = first;
    // Toggles between the two frames by comparing pointers, which works only because each accessor
    // returns one kept object.
    backdrop = (backdrop == UpdateIcon1()) ? UpdateIcon2() : UpdateIcon1();
    EXPECT_EQ(backdrop, second);
}

}  // namespace
