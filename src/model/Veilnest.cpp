#include "model/Veilnest.h"

#include "framework/core/Exceptions.h"
#include "model/FolderItemExtensions.h"
#include "platform/AliasRecord.h"
#include "platform/ItemKind.h"
#include "platform/OneLook.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace {

bool beginsWithDot(const QString& text) { return text.startsWith(QLatin1Char('.')); }

// Takes the item's date into the cache; true when a cached date was there and differed.
bool takeDate(std::optional<fw::Date>& cached, const fw::Date& onDisk) {
    if (!cached) {
        cached = onDisk;
        return false;
    }
    if (cached->TotalSeconds() == onDisk.TotalSeconds()) return false;
    cached->SetTotalSeconds(onDisk.TotalSeconds());
    return true;
}

}  // namespace

Veilnest::Veilnest(const fw::FolderItemPtr& f) { SetFolder(f); }

Veilnest::~Veilnest() = default;

fw::FolderItemPtr Veilnest::Folder() {
    if (!mFolder || !mFolder->Exists()) {
        if (Attempts % 10 == 0) {
            mFolder = GetFolder(true);
            // The catalog keeps the location as Mac OS Roman text, which has no
            // room for most scripts; where the item was found is the truth.
            if (mFolder && mFolder->Exists()) {
                const fw::FolderItemPtr parent = mFolder->Parent();
                if (parent) FolderPath = parent->AbsolutePath();
            }
        }
        Attempts = Attempts == std::numeric_limits<qint32>::max() ? 0 : Attempts + 1;
    } else {
        Attempts = 0;
    }
    if (FolderMissing && mFolder && mFolder->Exists()) FolderMissing = false;
    return mFolder;
}

fw::FolderItemPtr Veilnest::ExistingFolder() {
    fw::FolderItemPtr f = Folder();
    return f && f->Exists() ? f : nullptr;
}

fw::FolderItemPtr Veilnest::GetFolder(bool /*useAlias*/) {
    const plat::AliasRecord::Resolution found = plat::AliasRecord::Resolve(FolderAliasRecord);
    QString path = found.path;
    bool renew = found.needsUpdate;
    if (path.isEmpty()) {
        // A damaged record, or one of another make, must not cut the item off
        // while its folder and title still say where it is.
        const fw::FolderItemPtr there = FindAt(FolderPath, mFolderTitle, mFolderVisible);
        if (!there) return nullptr;
        path = there->AbsolutePath();
        renew = true;
    }
    if (renew) {
        const QByteArray renewed = plat::AliasRecord::Create(path);
        if (!renewed.isEmpty()) FolderAliasRecord = renewed;
    }
    return fw::FolderItem::FromPath(path);
}

fw::FolderItemPtr Veilnest::FindAt(const QString& folderPath, const QString& title, bool visible) {
    if (!QDir::isAbsolutePath(folderPath) || title.isEmpty() || title.contains(QLatin1Char('/')) ||
        title.contains(QChar(0))) {
        return nullptr;
    }
    const QString hidden = QLatin1Char('.') + title;
    for (const QString& name : visible ? QStringList{title, hidden} : QStringList{hidden, title}) {
        if (name == QStringLiteral(".") || name == QStringLiteral("..")) continue;
        const QString path = QDir::cleanPath(folderPath + QLatin1Char('/') + name);
        if (plat::IdentityOf(path, false)) return fw::FolderItem::FromPath(path);
    }
    return nullptr;
}

void Veilnest::RefreshFolder() {
    const fw::FolderItemPtr found = GetFolder(true);
    if (found && !FolderItemExtensions::isEqual(found, mFolder)) SetFolder(found);
}

QByteArray Veilnest::GetAlias(const fw::FolderItemPtr& f, bool /*useAlias*/) {
    QByteArray record;
    if (f) record = plat::AliasRecord::Create(f->AbsolutePath());
    return record.isEmpty() ? FolderAliasRecord : record;
}

void Veilnest::SetFolder(const fw::FolderItemPtr& f) { Assign(f, true); }

void Veilnest::TakeFoundFolder(const fw::FolderItemPtr& f) { Assign(f, false); }

void Veilnest::Assign(const fw::FolderItemPtr& f, bool writeFlag) {
    // The alias record, the kind, the title, the flag and the icons all look at the one item.
    const plat::OneLook::Scope oneLook;
    mFolder = f;
    if (f && f->Exists()) {
        FolderAliasRecord = GetAlias(f, true);
        const fw::FolderItemPtr parent = f->Parent();
        FolderPath = parent ? parent->AbsolutePath() : QString();
        FolderKind = plat::ItemKind::KindOf(f->AbsolutePath());
        FolderDirectory = f->Directory() && !FolderItemExtensions::isBundle(f);
        SetFolderTitle(f->DisplayName());
        const QString title = FolderTitle();
        const bool visible = f->Visible() && !beginsWithDot(title);
        // A name with two leading dots still shows one after the first is
        // dropped: such an item counts as hidden and gets its flag.
        if (!visible && beginsWithDot(title)) SetFolderTitle(FolderTitle().mid(1));
        if (writeFlag) {
            SetFolderVisible(visible);
        } else {
            SetStoredFolderVisible(visible);
        }
    }
    SetFolderIcon();
}

bool Veilnest::FolderVisible() {
    if (const fw::FolderItemPtr f = ExistingFolder()) mFolderVisible = f->Visible() && !beginsWithDot(f->Name());
    return mFolderVisible;
}

void Veilnest::SetFolderVisible(bool visible) {
    mFolderVisible = visible;
    if (const fw::FolderItemPtr f = ExistingFolder()) f->SetVisible(visible);
}

QString Veilnest::FolderTitle() {
    if (const fw::FolderItemPtr f = ExistingFolder()) {
        const QString display = f->DisplayName();
        mFolderTitle = beginsWithDot(f->Name()) ? display.mid(1) : display;
    }
    return mFolderTitle;
}

void Veilnest::SetFolderTitle(const QString& title) { mFolderTitle = title; }

std::optional<fw::Date> Veilnest::FolderCreationDate() {
    if (const fw::FolderItemPtr f = ExistingFolder()) takeDate(mFolderCreationDate, f->CreationDate());
    return mFolderCreationDate;
}

void Veilnest::SetFolderCreationDate(const std::optional<fw::Date>& date) {
    if (!date) throw fw::NilObjectException(QStringLiteral("No creation date"));
    mFolderCreationDate = fw::Date(date->TotalSeconds());
}

std::optional<fw::Date> Veilnest::FolderModificationDate() {
    if (const fw::FolderItemPtr f = ExistingFolder()) takeDate(mFolderModificationDate, f->ModificationDate());
    return mFolderModificationDate;
}

void Veilnest::SetFolderModificationDate(const std::optional<fw::Date>& date) {
    if (!date) throw fw::NilObjectException(QStringLiteral("No modification date"));
    mFolderModificationDate = fw::Date(date->TotalSeconds());
}

Veilnest::StateToSave Veilnest::CurrentStateToSave(fw::FolderLooks* looks) {
    // The usual case, an item in reach: the one look that gives its dates
    // tells it exists, so the getters would each find it as it is (and only
    // reset the look-up count).
    if (mFolder) {
        if (const auto dates = looks ? looks->CreationAndModificationDates(*mFolder)
                                     : mFolder->CreationAndModificationDates()) {
            Attempts = 0;
            FolderMissing = false;
            return stateOf(*mFolder, dates->first, dates->second, looks);
        }
    }
    // The title's look for the item.
    if (const fw::FolderItemPtr f = ExistingFolder()) {
        const auto dates = f->CreationAndModificationDates();
        return stateOf(*f, dates ? dates->first : fw::Date(0), dates ? dates->second : fw::Date(0));
    }
    // Out of reach, each getter keeps its cached value and makes its own look
    // on the shared schedule, as when called one by one.
    StateToSave state;
    state.title = mFolderTitle;
    state.visible = FolderVisible();
    state.created = FolderCreationDate();
    state.modified = FolderModificationDate();
    return state;
}

Veilnest::StateToSave Veilnest::stateOf(const fw::FolderItem& f, const fw::Date& created, const fw::Date& modified,
                                        fw::FolderLooks* looks) {
    const QString name = f.Name();
    const bool dotted = beginsWithDot(name);
    mFolderTitle = dotted ? name.mid(1) : name;
    mFolderVisible = !dotted && (looks ? looks->Visible(f) : f.Visible());
    takeDate(mFolderCreationDate, created);
    takeDate(mFolderModificationDate, modified);
    return {mFolderTitle, mFolderVisible, mFolderCreationDate, mFolderModificationDate};
}

bool Veilnest::InfoProcessed() {
    if (const fw::FolderItemPtr f = ExistingFolder()) {
        // Only dates cached before are compared: a record that never knew its
        // dates has nothing to be out of date with.
        if (mFolderCreationDate && takeDate(mFolderCreationDate, f->CreationDate())) mInfoProcessed = false;
        if (mFolderModificationDate && takeDate(mFolderModificationDate, f->ModificationDate())) {
            mInfoProcessed = false;
        }
    }
    return mInfoProcessed;
}

void Veilnest::SetInfoProcessed(bool processed) { mInfoProcessed = processed; }

QString Veilnest::FolderSizeText() {
    double x = FolderSize / 1024;
    QString unit = QStringLiteral(" KB");
    if (x > 1024) {
        x /= 1024;
        unit = QStringLiteral(" MB");
        if (x > 1024) {
            x /= 1024;
            unit = QStringLiteral(" GB");
        }
    }
    const double rounded = std::round(x * 100) / 100;
    return QString::number(rounded, 'g', 15) + unit;
}

qint32 Veilnest::ItemCount() {
    const fw::FolderItemPtr f = Folder();
    if (!f || !f->Directory()) return 0;
    if (const auto visible = plat::ItemKind::CountVisibleItems(f->AbsolutePath())) return *visible;
    return plat::ItemKind::CountItems(f->AbsolutePath());
}
