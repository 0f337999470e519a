#pragma once

#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"
#include "model/DranulPrefsStored.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// One entry of the user's list: a file or folder to hide and show. The record
// knows the item on disk, keeps an alias record to find it again after a move
// or a rename, and caches what the windows show about it.
//
// Getters that read the item (title, visible state, dates, InfoProcessed) go
// through Folder() and refresh their cached value from the item while it
// exists; without one they return the cached value.
//
// The item "/" has no parent folder: assigning it leaves FolderPath empty, and
// Hide and Show refuse it as an item at the root level.
class Veilnest {
public:
    // Answers of Hide and Show; the main window shows a message for each but kDone.
    enum HideShowResult : qint32 {
        kDone = 0,
        kNoItem = 1,                   // no item, or it doesn't exist
        kDotNameExists = 2,            // Hide: "." + name is taken in the folder
        kAccessDenied = 3,             // the item or its folder may not be changed
        kLocked = 4,                   // the item is locked (immutable)
        kRootLevel = 5,                // the item lies directly in "/" (or is "/")
        kNotChangedParentLocked = 9,   // the change didn't take; the folder is locked
        kNotChangedParentUnlocked = 10,// the change didn't take; the folder isn't locked
        kNameTooLongToHide = 11,       // Hide: the name can't take one more character
        kNameHoldsLineBreak = 13,      // Hide: a .hidden list has no line for a name with a newline
        kNameNotText = 14,             // a name on the path isn't UTF-8 and reads as another item's
        kHoldsApplication = -1,        // Hide: the folder holds the running program
    };

    explicit Veilnest(const fw::FolderItemPtr& f = nullptr);
    virtual ~Veilnest();
    Veilnest(const Veilnest&) = delete;
    Veilnest& operator=(const Veilnest&) = delete;

    // --- Stored in the catalog ---
    QString Password;
    QByteArray FolderAliasRecord;  // opaque bytes (plat::AliasRecord); empty when none
    QString FolderPath;            // the item's parent folder when it was assigned; only shown
    QString StatusText;
    QString ActionButtonCaption;
    bool ActionButtonEnabled = false;
    QString FoldersText;
    QString FoldersLongText;
    QString FilesText;
    QString FilesLongText;
    double FolderSize = 0;  // bytes on disk; FolderSizeText() gives it as text
    fw::PicturePtr FolderXImage;        // the 128-pixel icon
    fw::PicturePtr FolderXImageDimmed;  // the same, dimmed
    fw::PicturePtr FolderXImageMask;    // FolderXImage's own mask object
    QString CreationDate;      // date texts of the info panel
    QString ModificationDate;
    QString FolderKind;        // plat::ItemKind::KindOf text; "Folder" for folders
    bool FolderDirectory = false;

    // A picture as the catalog stores it, and the picture made from those
    // bytes: while that picture is still the record's and has not been drawn,
    // a save copies the stored bytes as they are (FoldersCatalog).
    struct StoredPicture {
        std::weak_ptr<fw::Picture> picture;
        StoredBytes bytes;
    };
    StoredPicture StoredPict;         // FolderXImage's
    StoredPicture StoredPictDimmed;   // FolderXImageDimmed's
    StoredPicture StoredPictMask;     // FolderXImageMask's

    // --- Run time only ---
    bool NoticeMissingFolder = false;  // the main window told the user the item is gone
    bool FolderMissing = false;        // set by the main window; cleared once the item exists again

    // One counter for all records: a missing item is looked for through its
    // alias record only when this is a multiple of 10.
    inline static qint32 Attempts = 0;
    // Generic icons, made once and shared by every record that needs one (the
    // shared folder picture can't be called FolderIcon: that is an operation).
    inline static fw::PicturePtr SharedFolderIcon;
    inline static fw::PicturePtr SharedFileIcon;

    // The item; a missing one is looked for again on the Attempts schedule.
    virtual fw::FolderItemPtr Folder();
    // Assigns the item and refreshes alias record, path, kind, folder flag,
    // title, visible state (writing the flag back) and icons.
    virtual void SetFolder(const fw::FolderItemPtr& f);
    // Assigns the item as SetFolder does, but reads its visible state without
    // writing the flag back: a launch changes nothing on disk by itself.
    void TakeFoundFolder(const fw::FolderItemPtr& f);
    // The item the alias record leads to (renewing the record when it moved).
    // When the record can't be read or leads nowhere, the item that lies where
    // FolderPath and the title say (FindAt), and the record is made afresh
    // from it. nullptr when neither finds one. Doesn't change the current item.
    virtual fw::FolderItemPtr GetFolder(bool useAlias = true);
    // The item in `folderPath` named as an item of that title is named when
    // visible (the title) or hidden ("." + title); the name of the state given
    // is tried first. nullptr when there is none, or the folder or title can't
    // name one.
    static fw::FolderItemPtr FindAt(const QString& folderPath, const QString& title, bool visible);
    // Follows the alias record when it leads to another object than the current item.
    virtual void RefreshFolder();
    // A new alias record of f, or the current one when none can be made.
    virtual QByteArray GetAlias(const fw::FolderItemPtr& f, bool useAlias = true);

    virtual bool FolderVisible();
    virtual void SetFolderVisible(bool visible);
    // The state the record shows until its item is found, the item left as
    // it is (a loaded record: once found, the item's own state is shown).
    void SetStoredFolderVisible(bool visible) { mFolderVisible = visible; }
    virtual QString FolderTitle();
    virtual void SetFolderTitle(const QString& title);
    // nullopt when no date was ever known. A nullopt given to a setter raises
    // fw::NilObjectException.
    virtual std::optional<fw::Date> FolderCreationDate();
    virtual void SetFolderCreationDate(const std::optional<fw::Date>& date);
    virtual std::optional<fw::Date> FolderModificationDate();
    virtual void SetFolderModificationDate(const std::optional<fw::Date>& date);
    // What a save stores of the item as it is now: the title, the visible
    // state and the two dates, each as its getter gives it (FolderTitle,
    // FolderVisible, FolderCreationDate, FolderModificationDate, in this
    // order), but with the item looked for and read once for all four.
    struct StateToSave {
        QString title;
        bool visible = false;
        std::optional<fw::Date> created;
        std::optional<fw::Date> modified;
    };
    // `looks`, when given, looks at the item among the others it is asked for.
    StateToSave CurrentStateToSave(fw::FolderLooks* looks = nullptr);
    // False once the item's creation or modification date differs from the cached one.
    virtual bool InfoProcessed();
    virtual void SetInfoProcessed(bool processed);

    // FolderSize as text: "0.49 KB", "1.5 KB", "1024 KB", "1 MB", "5120 GB".
    virtual QString FolderSizeText();
    // Visible items one level inside a folder; 0 for a file or no item.
    virtual qint32 ItemCount();

    // Hide and Show answer a HideShowResult.
    virtual qint32 Hide();
    virtual qint32 Show();
    // The item has its leading dot but its folder's .hidden list doesn't name
    // it (a hide cut short after the rename): Hide adds the line.
    bool LacksHiddenLine();

    // Icons (VeilnestIcons.cpp).
    virtual void SetFolderIcon();
    virtual fw::PicturePtr GenericIcon();
    virtual fw::PicturePtr MissingIcon();
    virtual fw::PicturePtr FolderIcon(qint32 size, bool normal);

protected:
    QString mFolderTitle;
    fw::FolderItemPtr mFolder;
    bool mFolderVisible = false;
    std::optional<fw::Date> mFolderCreationDate;
    std::optional<fw::Date> mFolderModificationDate;
    bool mInfoProcessed = false;

private:
    // SetFolder, writing the visible flag back as found when `writeFlag`.
    void Assign(const fw::FolderItemPtr& f, bool writeFlag);
    // Folder() when it gives an item that exists, else nullptr.
    fw::FolderItemPtr ExistingFolder();
    // CurrentStateToSave of the item f, which exists, with its dates.
    StateToSave stateOf(const fw::FolderItem& f, const fw::Date& created, const fw::Date& modified,
                        fw::FolderLooks* looks = nullptr);
    // 9 or 10, after a change that didn't take.
    qint32 NotChangedResult() const;
    // Folder() for a hide or a show, which looks for a missing item at once.
    fw::FolderItemPtr FolderForAChange();
};
