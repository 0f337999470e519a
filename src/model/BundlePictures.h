#pragma once

#include "framework/core/Picture.h"
#include "platform/ScopedHook.h"

#include <QString>
#include <QStringList>

// The fixed pictures of the user interface. Each accessor loads its picture on
// first use, keeps it for the life of the process and returns that same object
// on every later call: users compare pictures by identity (the blinking update
// icon tells its frames apart that way) and see each other's changes to them.
// A picture that cannot be loaded gives nullptr, is not kept, and the next call
// tries again.
//
// Masked pictures get their mask picture drawn into their mask once, right
// after loading; the transparent ones leave their white pixels undrawn.
//
// Each picture also comes drawn at twice the pixels ("name@2x.png"): where a
// screen has a device pixel ratio above 1 that file is loaded, at ratio 2, so
// the picture has the same size and is as sharp as the text beside it.

fw::PicturePtr UpdateIcon1();
fw::PicturePtr UpdateIcon2();
fw::PicturePtr AppAlertIconX();           // transparent
fw::PicturePtr openedPadLockIconX();      // transparent
fw::PicturePtr closedPadLockIconX();      // transparent
fw::PicturePtr AppAlertIconXMask();
fw::PicturePtr PadLockIconXMask();
fw::PicturePtr CancelPict();
fw::PicturePtr CancelPictMask();
fw::PicturePtr QuestionMark();            // masked by QuestionMarkMask
fw::PicturePtr QuestionMarkMask();
fw::PicturePtr RemoveButtonPict();
fw::PicturePtr AddButtonPict();
fw::PicturePtr switchmovefromleft();      // the six switch pictures are masked by switchmask
fw::PicturePtr switchmovefromright();
fw::PicturePtr switchOff();
fw::PicturePtr switchOffPressed();
fw::PicturePtr switchOn();
fw::PicturePtr switchOnPressed();
fw::PicturePtr PrefsVersionCheckIcon();   // masked by PrefsVersionCheckMask
fw::PicturePtr PrefsVersionCheckMask();
fw::PicturePtr GeneralPreferences();      // masked by GeneralPreferencesMask
fw::PicturePtr GeneralPreferencesMask();
fw::PicturePtr Reveal();                  // the four Reveal pictures are masked by RevealMask
fw::PicturePtr RevealPressed();
fw::PicturePtr RevealRollover();
fw::PicturePtr RevealMask();
fw::PicturePtr Reveal_Selected();
fw::PicturePtr AboutBanner();
fw::PicturePtr switchmask();
fw::PicturePtr DranulLogo();

namespace BundlePictures {

// The file names of all pictures, as compiled in under ":/pictures/" (each
// with its double beside it).
QStringList FileNames();

// Test seams: while one lives, pictures load from a folder of the same files
// instead of the compiled-in ones (an empty path: those); forget every kept
// picture, and see which files were opened, in order, failed attempts included.
class ResourceFolderOverride : public plat::testing::ScopedHook<QString> {
public:
    explicit ResourceFolderOverride(QString folder);
};
void ForgetAllForTesting();
QStringList LoadLogForTesting();

}  // namespace BundlePictures
