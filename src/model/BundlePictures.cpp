/*
 * Loads the interface's fixed pictures on demand and keeps each one for the rest of the process.
 * Each accessor passes its Id to Kept, which finds the matching Slot in gSlots and returns the
 * kept picture if there is one. Otherwise it opens the file from the compiled-in resources or the
 * test folder, stores the picture and finishes it by its variant. The test hooks at the end share
 * gSlots, gTestFolder and gLoadLog with Kept.
 */
#include "model/BundlePictures.h"

#include <QDir>
#include <QtGlobal>

#include <array>

namespace {

enum class Variant { Plain, Transparent, Masked };

// One picture: its base file name, how it is finished after loading, the accessor of its mask
// picture (set only for Masked, nullptr otherwise), and the picture once loaded (empty until
// then).
struct Slot {
    const char* file;
    Variant variant;
    fw::PicturePtr (*mask)();
    fw::PicturePtr kept;
};

// Indices into gSlots: each name's position must match its entry there, and kCount sizes the
// array.
enum Id {
    kUpdateIcon1, kUpdateIcon2, kAppAlertIconX, kOpenedPadLock, kClosedPadLock, kAppAlertIconXMask,
    kPadLockIconXMask, kCancelPict, kCancelPictMask, kQuestionMark, kQuestionMarkMask, kRemoveButton,
    kAddButton, kSwitchMoveFromLeft, kSwitchMoveFromRight, kSwitchOff, kSwitchOffPressed, kSwitchOn,
    kSwitchOnPressed, kPrefsVersionCheckIcon, kPrefsVersionCheckMask, kGeneralPreferences,
    kGeneralPreferencesMask, kReveal, kRevealPressed, kRevealRollover, kRevealMask, kRevealSelected,
    kAboutBanner, kSwitchMask, kDranulLogo, kCount
};

// The files are PNG versions of the pictures under their old base names.
std::array<Slot, kCount> gSlots = {{
    {"UpdateIcon1", Variant::Plain, nullptr, {}},
    {"UpdateIcon2", Variant::Plain, nullptr, {}},
    {"AppAlertIconX", Variant::Transparent, nullptr, {}},
    {"openedPadLockIconX", Variant::Transparent, nullptr, {}},
    {"closedPadLockIconX", Variant::Transparent, nullptr, {}},
    {"AppAlertIconXMask", Variant::Plain, nullptr, {}},
    {"PadLockIconXMask", Variant::Plain, nullptr, {}},
    {"CancelPict", Variant::Plain, nullptr, {}},
    {"CancelPictMask", Variant::Plain, nullptr, {}},
    {"QuestionMark", Variant::Masked, &QuestionMarkMask, {}},
    {"QuestionMarkMask", Variant::Plain, nullptr, {}},
    {"RemoveButtin", Variant::Plain, nullptr, {}},
    {"AddButton", Variant::Plain, nullptr, {}},
    {"switch-move-from-left", Variant::Masked, &switchmask, {}},
    {"switch-move-from-right", Variant::Masked, &switchmask, {}},
    {"switchOff", Variant::Masked, &switchmask, {}},
    {"switchOffPressed", Variant::Masked, &switchmask, {}},
    {"switchOn", Variant::Masked, &switchmask, {}},
    {"switchOnPressed", Variant::Masked, &switchmask, {}},
    {"PrefsVersionCheckIcon", Variant::Masked, &PrefsVersionCheckMask, {}},
    {"PrefsVersionCheckMask", Variant::Plain, nullptr, {}},
    {"GeneralPreferences", Variant::Masked, &GeneralPreferencesMask, {}},
    {"GeneralPreferencesMask", Variant::Plain, nullptr, {}},
    {"Reveal", Variant::Masked, &RevealMask, {}},
    {"RevealPressed", Variant::Masked, &RevealMask, {}},
    {"RevealRollover", Variant::Masked, &RevealMask, {}},
    {"RevealMask", Variant::Plain, nullptr, {}},
    {"Reveal_Selected", Variant::Masked, &RevealMask, {}},
    {"AboutBanner", Variant::Plain, nullptr, {}},
    {"switch-mask", Variant::Plain, nullptr, {}},
    {"Dranul Logo", Variant::Plain, nullptr, {}},
}};

// The folder pictures load from while a ResourceFolderOverride lives; empty means the compiled-in
// resources.
QString gTestFolder;
// File names of every open attempt since the last ForgetAllForTesting, double files included
// whether or not they opened.
QStringList gLoadLog;

QString FileName(const Slot& slot) {
    return QString::fromLatin1(slot.file) + QStringLiteral(".png");
}

// For example, slot "AddButton" gives ":/pictures/AddButton.png" with no test folder, and
// "AddButton.png" inside the folder otherwise.
QString PathOf(const Slot& slot) {
    if (gTestFolder.isEmpty()) return QStringLiteral(":/pictures/") + FileName(slot);
    return QDir(gTestFolder).filePath(FileName(slot));
}

// Everything runs on the event loop and nothing here yields, so the test of
// the slot, the load and the store happen as one step and every caller gets
// the same object.
fw::PicturePtr Kept(Id id) {
    // A kept picture is returned as it is: its variant was applied once, when it was loaded.
    Slot& slot = gSlots[id];
    if (slot.kept) return slot.kept;

    // On a screen of a higher device pixel ratio the picture's double file,
    // where there is one: the same picture at twice the pixels, drawn at the
    // same size.
    const QString path = PathOf(slot);
    fw::PicturePtr picture;
    // Only when the screen ratio is above 1. If the double file doesn't open, picture stays empty
    // and the plain file is tried next.
    if (fw::Picture::ScreenRatio() > 1.0) {
        gLoadLog.append(fw::Picture::DoublePath(FileName(slot)));
        picture = fw::Picture::Open(fw::Picture::DoublePath(path), 2.0);
    }
    if (!picture) {
        gLoadLog.append(FileName(slot));
        picture = fw::Picture::Open(path);
    }
    // Nothing is stored, so the next call tries both files again.
    if (!picture) {
        qWarning("Picture %s could not be loaded", qUtf8Printable(path));
        return nullptr;
    }
    // Stored before the variant is applied, so a missing mask still leaves the picture kept, and
    // the mask is never drawn into it twice.
    slot.kept = picture;

    switch (slot.variant) {
        case Variant::Plain: break;
        case Variant::Transparent: picture->SetTransparent(1); break;
        case Variant::Masked:
            // Without its mask the picture still shows, only without its shape.
            if (fw::PicturePtr mask = slot.mask()) {
                // Drawn at the origin into the picture's own mask.
                picture->Mask()->Graphics().DrawPicture(mask, 0, 0);
            } else {
                qWarning("Picture %s is shown without its mask", qUtf8Printable(path));
            }
            break;
    }
    return picture;
}

}  // namespace

fw::PicturePtr UpdateIcon1() { return Kept(kUpdateIcon1); }
fw::PicturePtr UpdateIcon2() { return Kept(kUpdateIcon2); }
fw::PicturePtr AppAlertIconX() { return Kept(kAppAlertIconX); }
fw::PicturePtr openedPadLockIconX() { return Kept(kOpenedPadLock); }
fw::PicturePtr closedPadLockIconX() { return Kept(kClosedPadLock); }
fw::PicturePtr AppAlertIconXMask() { return Kept(kAppAlertIconXMask); }
fw::PicturePtr PadLockIconXMask() { return Kept(kPadLockIconXMask); }
fw::PicturePtr CancelPict() { return Kept(kCancelPict); }
fw::PicturePtr CancelPictMask() { return Kept(kCancelPictMask); }
fw::PicturePtr QuestionMark() { return Kept(kQuestionMark); }
fw::PicturePtr QuestionMarkMask() { return Kept(kQuestionMarkMask); }
fw::PicturePtr RemoveButtonPict() { return Kept(kRemoveButton); }
fw::PicturePtr AddButtonPict() { return Kept(kAddButton); }
fw::PicturePtr switchmovefromleft() { return Kept(kSwitchMoveFromLeft); }
fw::PicturePtr switchmovefromright() { return Kept(kSwitchMoveFromRight); }
fw::PicturePtr switchOff() { return Kept(kSwitchOff); }
fw::PicturePtr switchOffPressed() { return Kept(kSwitchOffPressed); }
fw::PicturePtr switchOn() { return Kept(kSwitchOn); }
fw::PicturePtr switchOnPressed() { return Kept(kSwitchOnPressed); }
fw::PicturePtr PrefsVersionCheckIcon() { return Kept(kPrefsVersionCheckIcon); }
fw::PicturePtr PrefsVersionCheckMask() { return Kept(kPrefsVersionCheckMask); }
fw::PicturePtr GeneralPreferences() { return Kept(kGeneralPreferences); }
fw::PicturePtr GeneralPreferencesMask() { return Kept(kGeneralPreferencesMask); }
fw::PicturePtr Reveal() { return Kept(kReveal); }
fw::PicturePtr RevealPressed() { return Kept(kRevealPressed); }
fw::PicturePtr RevealRollover() { return Kept(kRevealRollover); }
fw::PicturePtr RevealMask() { return Kept(kRevealMask); }
fw::PicturePtr Reveal_Selected() { return Kept(kRevealSelected); }
fw::PicturePtr AboutBanner() { return Kept(kAboutBanner); }
fw::PicturePtr switchmask() { return Kept(kSwitchMask); }
fw::PicturePtr DranulLogo() { return Kept(kDranulLogo); }

namespace BundlePictures {

// In gSlots order, plain names only, without the double names.
QStringList FileNames() {
    QStringList names;
    for (const Slot& slot : gSlots) names.append(FileName(slot));
    return names;
}

ResourceFolderOverride::ResourceFolderOverride(QString folder) : ScopedHook(gTestFolder, std::move(folder)) {}

// Pictures handed out earlier stay alive with their holders, and the next accessor call loads a
// new object. The test folder is left as it is.
void ForgetAllForTesting() {
    for (Slot& slot : gSlots) slot.kept.reset();
    gLoadLog.clear();
}

// A copy of the log.
QStringList LoadLogForTesting() {
    return gLoadLog;
}

}  // namespace BundlePictures
