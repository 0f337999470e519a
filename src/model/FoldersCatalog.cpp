#include "model/FoldersCatalog.h"

#include "framework/core/Clock.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Picture.h"
#include "framework/core/Text.h"
#include "framework/core/Yield.h"
#include "model/AppState.h"
#include "model/DranulPrefs.h"
#include "model/DranulPrefsFile.h"
#include "model/FoldersCatalogTexts.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "platform/AliasRecord.h"
#include "platform/AppFolders.h"
#include "platform/FileSystem.h"
#include "platform/ItemKind.h"
#include "platform/OneLook.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstring>
#include <cerrno>
#include <deque>
#include <string_view>
#include <vector>

namespace FoldersManagement {

namespace {

namespace Texts = FoldersCatalogTexts;

const QString kCurrentSection = QStringLiteral("520");
const QString kOlderSection = QStringLiteral("310");
const QString kOldestSection = QStringLiteral("FolderInfosCatalog");

const QString kHowManyFolders = QStringLiteral("KeyHowManyFolders");
const QString kLaunchPassword = QStringLiteral("KeyFolderPassword");
const QString kRequirePassword = QStringLiteral("KeyRequirePasswordcheckboxValue");
// A check of the catalog's records, written by every save since it was added
// (see guardOf).
constexpr std::string_view kGuardName = "KeyCatalogDigest";
const QString kGuard = QLatin1String(kGuardName.data(), qsizetype(kGuardName.size()));

using Kind = DranulPrefs::Kind;

struct CatalogKey {
    std::string_view name;
    Kind kind;
    // Every save writes it (the two dates only when the item's dates were ever known).
    bool alwaysWritten;
    // What the list, the launch and the password depend on, and what nothing
    // recomputes: covered by the guard. The alias record has a check of its
    // own, and the rest (cached info, pictures, dates) is recomputed once the
    // item is found.
    bool guarded;
};

constexpr std::array<CatalogKey, 3> kCatalogKeys = {{
    {"KeyHowManyFolders", Kind::Integer, true, true},
    {"KeyFolderPassword", Kind::String, true, true},
    {"KeyRequirePasswordcheckboxValue", Kind::Boolean, true, true},
}};

// What each item is stored under, its number appended, in the order written.
constexpr std::array<CatalogKey, 22> kItemKeys = {{
    {"KeyFolderPath", Kind::String, true, true},
    {"KeyFolderAliasRecord", Kind::String, true, false},
    {"KeyFolderPassword", Kind::String, true, true},
    {"KeyFolderTitle", Kind::String, true, true},
    {"KeyFolderKind", Kind::String, true, true},
    {"KeyFolderDirectory", Kind::Boolean, true, true},
    {"KeyFolderVisible", Kind::Boolean, true, true},
    {"KeyStatusText", Kind::String, true, false},
    {"KeyActionButtonCaption", Kind::String, true, false},
    {"KeyActionButtonEnabled", Kind::Boolean, true, false},
    {"KeyCreationDate", Kind::String, true, false},
    {"KeyModificationDate", Kind::String, true, false},
    {"KeyFolderCreationDate", Kind::Date, false, false},
    {"KeyFolderModificationDate", Kind::Date, false, false},
    {"KeyEnclosedFolders", Kind::String, true, false},
    {"KeyEnclosedFoldersLong", Kind::String, true, false},
    {"KeyEnclosedFiles", Kind::String, true, false},
    {"KeyEnclosedFilesLong", Kind::String, true, false},
    {"KeyFolderSize", Kind::Double, true, false},
    {"KeyFolderPict", Kind::String, true, false},
    {"KeyFolderPictDimmed", Kind::String, true, false},
    {"KeyFolderPictMask", Kind::String, true, false},
}};

// Every record of an item has a key of at least "KeyFolderPath1" (14 bytes)
// after its length byte, a type code and at least one byte of value. A catalog
// can't hold more items than it has room for such records; a count beyond
// that comes from a damaged file and is refused before anything is made.
constexpr qint64 kSmallestItemBytes = 1 + 14 + 1 + 1;

// Icons are 128 pixels square; a stored picture far larger than that is damage.
constexpr int kLargestPictureSide = 1024;

constexpr int kMaxKeptAsideNames = 100;

qint64 gEncodings = 0;

fw::CriticalSection& saveLock() {
    static fw::CriticalSection lock;
    return lock;
}

QString nameOf(std::string_view name) { return QLatin1String(name.data(), qsizetype(name.size())); }
// The name of a key of item n: `name` with n appended. A save and a load
// name 22 keys per item, so it is made on the stack.
class ItemKey {
public:
    ItemKey(std::string_view name, qint32 n) {
        const size_t length = std::min(name.size(), sizeof mText - 12);
        std::memcpy(mText, name.data(), length);
        mLength = qsizetype(std::to_chars(mText + length, mText + sizeof mText, n).ptr - mText);
    }
    operator DranulPrefs::Key() const { return DranulPrefs::Key(QLatin1String(mText, mLength)); }
    QString text() const { return QString::fromLatin1(mText, mLength); }

private:
    char mText[48];
    qsizetype mLength = 0;
};

ItemKey key(std::string_view name, qint32 n) { return ItemKey(name, n); }

QString textValue(const DranulPrefs& store, const DranulPrefs::Key& key) {
    return fw::Encoding::FromMacRoman(store.getStrValue(key));
}

// --- Pictures ---------------------------------------------------------------
//
// Pictures are stored as PNG bytes. Encoding 3 icons for each of a thousand
// items takes far longer than writing the file, so a picture keeps the bytes
// it was read from or last encoded to (fw::Picture::KeepPNG) until its pixels
// are written. And they are most of a catalog's bytes, of which a launch shows
// few: a stored picture stays in the file, read no further than its header,
// until it is first drawn (StoredBytes, fw::Picture::Deferred), and a save of
// a picture not drawn since copies its stored bytes as they are.

// Icons are 128 pixels square; a stored picture far larger than that is damage.
bool sensibleSize(const QSize& size) {
    return size.isValid() && size.width() <= kLargestPictureSide && size.height() <= kLargestPictureSide;
}

QByteArray pngOf(const fw::PicturePtr& picture) {
    if (!picture) return {};
    if (QByteArray kept = picture->KeptPNG(); !kept.isEmpty()) return kept;
    QByteArray png = picture->ToPNG();
    ++gEncodings;
    picture->KeepPNG(png);
    return png;
}

// The image stored in `png`; a null image when there is none or it is not a
// PNG picture of a sensible size.
QImage imageFrom(const QByteArray& png) {
    const std::optional<fw::Picture::PNGHeader> header = fw::Picture::PeekPNG(png);
    if (!header || !sensibleSize(header->size)) return {};
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!sensibleSize(size)) return {};
    return reader.read();
}

fw::PicturePtr pictureFrom(const QByteArray& png) { return fw::Picture::FromImage(imageFrom(png)); }

// Puts the stored mask into the icon's own mask, as drawing it there at its
// own size would.
void applyMask(const fw::PicturePtr& icon, const QByteArray& maskPNG) {
    const fw::PicturePtr iconMask = icon->Mask();
    const QImage mask = imageFrom(maskPNG);
    if (mask.isNull()) return;
    if (mask.size() == iconMask->Image().size() && !mask.hasAlphaChannel()) {
        // The usual case: the stored bytes describe the mask exactly.
        iconMask->Image() = mask.convertToFormat(QImage::Format_RGB32);
    } else if (const fw::PicturePtr picture = fw::Picture::FromImage(mask)) {
        iconMask->Graphics().DrawPicture(picture, 0, 0);
    }
}

// The size a stored picture's header promises, when it is a sensible one.
std::optional<QSize> promisedSize(const QByteArray& head) {
    const std::optional<fw::Picture::PNGHeader> header = fw::Picture::PeekPNG(head);
    if (!header || !sensibleSize(header->size)) return std::nullopt;
    return header->size;
}

// The pictures a deferred one is made for: they keep the bytes they are made
// from, so a save writes those again and encodes nothing.
struct MadeFor {
    std::weak_ptr<fw::Picture> picture;
    std::weak_ptr<fw::Picture> mask;  // only when the stored mask describes it exactly
};

// The stored icon with its stored mask, made when first drawn; nullptr when
// the icon's header promises no picture. `instead` stands in should the bytes
// prove damaged only then; they are kept all the same, so a save doesn't lose
// what this launch couldn't read.
fw::PicturePtr storedIcon(const StoredBytes& png, const QByteArray& head, const StoredBytes& mask,
                          const QByteArray& maskHead, const fw::PicturePtr& instead) {
    const std::optional<QSize> size = promisedSize(head);
    if (!size) return nullptr;
    const std::optional<fw::Picture::PNGHeader> maskHeader = fw::Picture::PeekPNG(maskHead);
    const bool exactMask = maskHeader && maskHeader->size == *size && !maskHeader->mayBeTranslucent;
    auto madeFor = std::make_shared<MadeFor>();
    fw::PicturePtr icon = fw::Picture::Deferred(size->width(), size->height(), [png, mask, instead, madeFor] {
        const QByteArray bytes = png.read();
        const QByteArray maskBytes = mask.read();
        fw::PicturePtr made = pictureFrom(bytes);
        if (made) applyMask(made, maskBytes);
        // What is made keeps the bytes it was made from, so a save writes them
        // again (damaged ones too: what this launch couldn't decode isn't
        // lost). An icon the file no longer holds is saved as what it shows,
        // and so is its mask.
        if (!bytes.isEmpty()) {
            if (const fw::PicturePtr picture = madeFor->picture.lock()) picture->KeepPNG(bytes);
            if (const fw::PicturePtr mask = madeFor->mask.lock(); mask && !maskBytes.isEmpty()) mask->KeepPNG(maskBytes);
        }
        return made ? made : instead;
    });
    madeFor->picture = icon;
    if (exactMask) madeFor->mask = icon->Mask();
    return icon;
}

// A stored picture without a mask of its own, as storedIcon.
fw::PicturePtr storedPicture(const StoredBytes& png, const QByteArray& head, const fw::PicturePtr& instead) {
    const std::optional<QSize> size = promisedSize(head);
    if (!size) return nullptr;
    auto madeFor = std::make_shared<MadeFor>();
    fw::PicturePtr picture = fw::Picture::Deferred(size->width(), size->height(), [png, instead, madeFor] {
        const QByteArray bytes = png.read();
        fw::PicturePtr made = pictureFrom(bytes);
        if (const fw::PicturePtr kept = madeFor->picture.lock(); kept && !bytes.isEmpty()) kept->KeepPNG(bytes);
        return made ? made : instead;
    });
    madeFor->picture = picture;
    return picture;
}

// A picture not drawn since it was made from its stored bytes goes into the
// catalog as those bytes; any other as its PNG form.
void storePicture(DranulPrefs& store, const DranulPrefs::Key& key, const fw::PicturePtr& picture,
                  Veilnest::StoredPicture& stored) {
    if (picture && picture->IsDeferred() && !stored.bytes.isEmpty() && stored.picture.lock() == picture) {
        store.setValue(key, stored.bytes);
        return;
    }
    stored = {};
    store.setValue(key, pngOf(picture));
}

// --- Finding the file ---------------------------------------------------------

// The folder, created when missing; nullptr when there is none to be had.
fw::FolderItemPtr ensureFolder(const fw::FolderItemPtr& folder) {
    if (!folder) return nullptr;
    if (!folder->Exists() || !folder->Directory()) folder->CreateAsFolder();
    return folder->Exists() && folder->Directory() ? folder : nullptr;
}

// Copies the catalog an older version left in the Preferences folder. The copy
// goes through a temporary file, so a failure leaves no half catalog behind.
// Something there that is no file is never opened: it can't be taken over.
void copyOlderCatalog(const QString& from, const QString& to) {
    prefsfile::ReadFile source;
    source.openOrRaise(from);
    QByteArray bytes(source.size(), Qt::Uninitialized);
    prefsfile::readAt(source, 0, bytes.data(), bytes.size());
    prefsfile::replaceFile(to, mode_t(0600), [&](prefsfile::Writer& writer) { writer.bytes(bytes); });
}

// --- Reading the file -------------------------------------------------------------

// A damaged item, as the user is told of it.
struct DamagedItem {
    qint32 n = 0;
    QString title;  // as found, or as stored when it wasn't
    bool found = false;
};

struct LoadedCatalog {
    qint32 count = 0;
    QString password;
    bool requirePassword = false;
    std::vector<std::shared_ptr<Veilnest>> items;
    std::vector<DamagedItem> damaged;
};

qint32 checkedCount(const DranulPrefs& store, qint64 fileSize) {
    const qint32 count = store.getIntValue(kHowManyFolders);
    if (count < 0 || count > fileSize / kSmallestItemBytes) {
        throw fw::UnsupportedFormatException(
            QStringLiteral("The catalog's item count %1 doesn't fit its %2 bytes").arg(count).arg(fileSize));
    }
    return count;
}

[[noreturn]] void damagedCatalog(const QString& what) { throw fw::UnsupportedFormatException(what); }

// Whose record a key is: the whole catalog's (item 0), item n's, or nobody's
// (item -1): no save writes an item key numbered 0, with leading zeros or
// beyond the list, nor any other name. The guard belongs only to the current
// section.
struct Owner {
    qint64 item = -1;
    int index = -1;  // in kCatalogKeys for item 0, in kItemKeys for the others; -1 for the guard
};

// `expected` is the index in kItemKeys that the key most likely has: keys
// come in the order a save writes them.
Owner ownerOf(QByteArrayView key, qint32 count, bool guardKnown, size_t expected = 0) {
    const std::string_view whole(key.data(), size_t(key.size()));
    qsizetype digits = 0;
    while (digits < key.size()) {
        const char c = key[key.size() - 1 - digits];
        if (c < '0' || c > '9') break;
        ++digits;
    }
    if (digits == 0) {
        for (size_t i = 0; i < kCatalogKeys.size(); ++i) {
            if (whole == kCatalogKeys[i].name) return {0, int(i)};
        }
        if (guardKnown && whole == kGuardName) return {0, -1};
        return {};
    }
    if (digits > 10 || key[key.size() - digits] == '0') return {};
    const std::string_view name = whole.substr(0, whole.size() - size_t(digits));
    auto k = kItemKeys.begin() + std::min(expected, kItemKeys.size() - 1);
    if (k->name != name) {
        k = std::find_if(kItemKeys.begin(), kItemKeys.end(), [name](const CatalogKey& c) { return c.name == name; });
    }
    if (k == kItemKeys.end()) return {};
    qint64 n = 0;
    for (const char c : key.last(digits)) n = n * 10 + (c - '0');
    if (n > count) return {};
    return {n, int(k - kItemKeys.begin())};
}

constexpr int kPathIndex = 0;
constexpr int kAliasIndex = 1;
constexpr int kPasswordIndex = 2;
static_assert(kItemKeys[kPathIndex].name == "KeyFolderPath" && kItemKeys[kAliasIndex].name == "KeyFolderAliasRecord" &&
              kItemKeys[kPasswordIndex].name == "KeyFolderPassword");
constexpr int kLaunchPasswordIndex = 1;
static_assert(kCatalogKeys[kLaunchPasswordIndex].name == "KeyFolderPassword");

// --- The guard ------------------------------------------------------------------
//
// A flipped bit in a password hash's salt, in the require-password flag, in a
// path or a title leaves a value as well-formed as the one saved. So every save
// adds one more key, the guard: digests of the records the list, the launch
// and the password depend on and that nothing recomputes (the guarded keys, in
// the order they are stored), and a short digest of each item's alias record,
// so that damage there is told from damage elsewhere and the item found again
// from its folder and title. Damage in what is recomputed once the item is
// found (cached info, dates, pictures) goes unnoticed and is replaced in time.
// The guard is against damage, not against someone who may write the file:
// they could write a matching one. Catalogs written before it existed carry
// none and are read as they always were.
//
// Its first byte gives its form:
//  1. a digest of every guarded record, the catalog's and its items', then
//     each item's alias digest. Nothing tells which item damage to a guarded
//     record hit, so it costs the whole list.
//  2. what saves write: a digest of the catalog's own records (the count,
//     the launch password, the require-password flag, and the first item's
//     password where it stands in for an empty launch password), then for
//     each item a digest of its guarded records and its alias digest. An
//     item whose own records fail their digest is found through its alias
//     record and read anew from disk; one that can't be found stays in the
//     list, missing. Damage to an item costs no more than that item.

constexpr char kWholeCatalogForm = 1;
constexpr char kItemByItemForm = 2;
constexpr qsizetype kRecordsDigestBytes = 32;
constexpr qsizetype kItemDigestBytes = 16;
constexpr qsizetype kAliasDigestBytes = 8;

// What each item adds to a guard of that form, and the guard's whole length.
constexpr qsizetype itemGuardBytes(char form) {
    return form == kItemByItemForm ? kItemDigestBytes + kAliasDigestBytes : kAliasDigestBytes;
}
qsizetype guardBytes(char form, qint32 count) { return 1 + kRecordsDigestBytes + qsizetype(count) * itemGuardBytes(form); }

using ItemDigest = std::array<char, kItemDigestBytes>;
using AliasDigest = std::array<char, kAliasDigestBytes>;

// The first bytes of what `hash` was given, and the hash made ready for more.
template <size_t N>
std::array<char, N> takeDigest(QCryptographicHash& hash) {
    std::array<char, N> digest;
    std::memcpy(digest.data(), hash.resultView().data(), N);
    hash.reset();
    return digest;
}

AliasDigest aliasDigestOf(QCryptographicHash& hash, QByteArrayView alias) {
    hash.addData(alias);
    return takeDigest<kAliasDigestBytes>(hash);
}

bool sameBytes(QByteArrayView stored, const auto& digest) {
    return stored == QByteArrayView(digest.data(), qsizetype(digest.size()));
}

// What a digest is fed, gathered into blocks: a catalog's records are a few
// bytes each, and every call into the hash costs more than such a record.
class Feed {
public:
    explicit Feed(QCryptographicHash& hash) : mHash(hash) {}
    ~Feed() { flush(); }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // A record as the digest takes it; `bytes` are a string record's.
    void record(const DranulPrefs::RecordView& record, QByteArrayView bytes) {
        char head[1 + 8];
        putByte(char(record.key.size()));
        put(record.key);
        head[0] = char(record.kind);
        if (record.kind == Kind::String) {
            qToBigEndian(quint64(bytes.size()), head + 1);
            put(QByteArrayView(head, sizeof head));
            put(bytes);
        } else {
            qToBigEndian(record.bits, head + 1);
            put(QByteArrayView(head, sizeof head));
        }
    }
    void flush() {
        mHash.addData(QByteArrayView(mPending.data(), mUsed));
        mUsed = 0;
    }

private:
    static constexpr qsizetype kBlock = 8192;

    void put(QByteArrayView bytes) {
        if (bytes.isEmpty()) return;
        if (mUsed + bytes.size() > kBlock) {
            flush();
            if (bytes.size() > kBlock) {
                mHash.addData(bytes);
                return;
            }
        }
        std::memcpy(mPending.data() + mUsed, bytes.data(), size_t(bytes.size()));
        mUsed += bytes.size();
    }
    void putByte(char c) {
        if (mUsed + 1 > kBlock) flush();
        mPending[size_t(mUsed++)] = c;
    }

    QCryptographicHash& mHash;
    std::array<char, kBlock> mPending;
    qsizetype mUsed = 0;
};

// What one pass over a catalog's records finds of one item.
struct ItemPass {
    std::bitset<kItemKeys.size()> present;  // the keys it has, of the kind a save writes
    bool wrongKind = false;  // one of its keys but the alias record's holds a value of another kind
    bool findable = false;   // it has a path or an alias record to be found by
    // Its guarded records don't stand together as a save writes them (form 2).
    bool scattered = false;
    bool digested = false;
    ItemDigest digest{};  // of its guarded records (form 2)
    AliasDigest alias{};
};

// What one pass over a catalog's records finds.
struct CatalogPass {
    QByteArray stray;      // the first key no save writes
    QByteArray wrongKind;  // the first of the catalog's own keys, or the guard, holding a value of another kind
    std::bitset<kCatalogKeys.size()> present;
    std::vector<ItemPass> items;  // item n at n
    bool guarded = false;  // the catalog has a guard, of whatever kind
    // Form 1: of every guarded record; form 2: of the catalog's own.
    QByteArray digest;
};

// `form` is the guard's (0 when there is none): what it digests, the pass
// digests. `firstPasswordVouched`: the catalog's digest takes the first item's password.
CatalogPass passOver(const DranulPrefs& store, qint32 count, bool current, char form, bool firstPasswordVouched) {
    CatalogPass pass;
    pass.items.reserve(size_t(count) + 1);
    std::deque<QByteArray> readFromFile;  // strings long enough to have been left in the file
    const auto bytesOf = [&](const DranulPrefs::RecordView& record) -> QByteArrayView {
        if (!record.inFile) return record.bytes;
        readFromFile.push_back(store.stringOf(record));
        return readFromFile.back();
    };
    QCryptographicHash whole(QCryptographicHash::Blake2b_256);
    Feed wholeFeed(whole);
    QCryptographicHash itemHash(QCryptographicHash::Blake2b_256);
    Feed itemFeed(itemHash);
    QCryptographicHash aliasHash(QCryptographicHash::Blake2b_256);
    qint64 digesting = 0;  // the item whose records the item digest takes now
    const auto endItem = [&] {
        if (digesting == 0) return;
        itemFeed.flush();
        ItemPass& item = pass.items[size_t(digesting)];
        item.digest = takeDigest<kItemDigestBytes>(itemHash);
        item.digested = true;
        digesting = 0;
    };
    size_t expected = 0;
    store.forEachRecord([&](const DranulPrefs::RecordView& record) {
        const Owner owner = ownerOf(record.key, count, current, expected);
        if (owner.item > 0) expected = (size_t(owner.index) + 1) % kItemKeys.size();
        if (owner.item < 0) {
            if (pass.stray.isEmpty()) pass.stray = record.key.toByteArray();
            return;
        }
        if (owner.index < 0) {
            pass.guarded = true;
            if (record.kind != Kind::String && pass.wrongKind.isEmpty()) pass.wrongKind = record.key.toByteArray();
            return;
        }
        if (owner.item == 0) {
            const CatalogKey& k = kCatalogKeys[size_t(owner.index)];
            if (record.kind != k.kind) {
                if (pass.wrongKind.isEmpty()) pass.wrongKind = record.key.toByteArray();
                return;
            }
            pass.present[size_t(owner.index)] = true;
            if (form != 0 && k.guarded) wholeFeed.record(record, k.kind == Kind::String ? bytesOf(record) : QByteArrayView());
            return;
        }
        // Items are counted as their records come; ownerOf names none beyond the count.
        if (size_t(owner.item) >= pass.items.size()) pass.items.resize(size_t(owner.item) + 1);
        ItemPass& item = pass.items[size_t(owner.item)];
        const CatalogKey& k = kItemKeys[size_t(owner.index)];
        if (record.kind != k.kind) {
            if (owner.index != kAliasIndex) item.wrongKind = true;
            return;
        }
        item.present[size_t(owner.index)] = true;
        if ((owner.index == kPathIndex || owner.index == kAliasIndex) && record.size > 0) item.findable = true;
        if (owner.index == kAliasIndex) item.alias = aliasDigestOf(aliasHash, bytesOf(record));
        if (!k.guarded || form == 0) return;
        const QByteArrayView bytes = k.kind == Kind::String ? bytesOf(record) : QByteArrayView();
        if (form == kWholeCatalogForm) {
            wholeFeed.record(record, bytes);
            return;
        }
        if (owner.item != digesting) {
            endItem();
            if (item.digested) item.scattered = true;
            digesting = owner.item;
        }
        itemFeed.record(record, bytes);
        if (owner.item == 1 && owner.index == kPasswordIndex && firstPasswordVouched) wholeFeed.record(record, bytes);
    });
    endItem();
    wholeFeed.flush();
    pass.digest = whole.resultView().toByteArray();
    pass.items.resize(size_t(count) + 1);  // with the items none of whose records came
    return pass;
}

// The guard of what a save sets, made as it sets the records, in their
// order: what passOver finds in the catalog the save writes.
class GuardOfSave {
public:
    explicit GuardOfSave(size_t items) : mCatalogFeed(mCatalogHash), mItemFeed(mItemHash) {
        mItems.reserve(qsizetype(items) * itemGuardBytes(kItemByItemForm));
    }

    // The catalog's own record kCatalogKeys[index], which the store was just given.
    void tookCatalog(const DranulPrefs& store, size_t index) {
        const DranulPrefs::RecordView record = store.lastSet();
        const QByteArray read = record.inFile ? store.stringOf(record) : QByteArray();
        mCatalogFeed.record(record, record.inFile ? QByteArrayView(read) : record.bytes);
        if (index == kLaunchPasswordIndex) mFirstPasswordVouched = record.size == 0;
    }
    // Item n's record kItemKeys[index], which the store was just given.
    void took(const DranulPrefs& store, size_t index, qint32 n) {
        if (!kItemKeys[index].guarded) return;
        const DranulPrefs::RecordView record = store.lastSet();
        const QByteArray read = record.inFile ? store.stringOf(record) : QByteArray();
        const QByteArrayView bytes = record.inFile ? QByteArrayView(read) : record.bytes;
        mItemFeed.record(record, bytes);
        if (n == 1 && index == kPasswordIndex && mFirstPasswordVouched) mCatalogFeed.record(record, bytes);
    }
    // The end of an item, whose alias record is stored as `alias`.
    void endItem(QByteArrayView alias) {
        mItemFeed.flush();
        const ItemDigest digest = takeDigest<kItemDigestBytes>(mItemHash);
        mItems.append(digest.data(), qsizetype(digest.size()));
        const AliasDigest aliasDigest = aliasDigestOf(mAliasHash, alias);
        mItems.append(aliasDigest.data(), qsizetype(aliasDigest.size()));
    }
    QByteArray result() {
        mCatalogFeed.flush();
        return QByteArray(1, kItemByItemForm) + mCatalogHash.resultView().toByteArray() + mItems;
    }

private:
    QCryptographicHash mCatalogHash{QCryptographicHash::Blake2b_256};
    Feed mCatalogFeed;
    QCryptographicHash mItemHash{QCryptographicHash::Blake2b_256};
    Feed mItemFeed;
    QCryptographicHash mAliasHash{QCryptographicHash::Blake2b_256};
    QByteArray mItems;
    bool mFirstPasswordVouched = false;
};

// What damage left of an item, as the guard tells.
enum class Damage : quint8 {
    None,
    Alias,    // only its alias record: its folder and title are as saved
    Records,  // its own records: only its alias record is as saved
    Both,
};

// The file has no checksum of its own, so damage can leave one the store
// reads well but whose list is not the one saved: a damaged key name reads as
// a key of no item, and a bit flipped in the count's key leaves the count 0.
// Every key must be one the catalog writes for its count, and every item must
// be findable. A catalog with a guard was written whole by a save that writes
// every key: each must be there, of its kind, and the guarded records as they
// were saved; with a guard of form 2, what an item lacks or holds of another
// kind only damages that item. Answers what of each item (at its number) is
// damaged; raises when the whole catalog is.
std::vector<Damage> checkRecords(const DranulPrefs& store, qint32 count, bool current) {
    // The guard is read first: its form says what the pass digests.
    const QByteArray stored = current ? store.getStrValue(kGuard) : QByteArray();
    const char form = stored.isEmpty() ? 0 : stored[0];
    const bool itemByItem = form == kItemByItemForm;
    const CatalogPass pass =
        passOver(store, count, current, form, itemByItem && store.getStrValue(kLaunchPassword).isEmpty());
    if (!pass.stray.isEmpty()) {
        damagedCatalog(QStringLiteral("The catalog holds the key %1, which no save of its %2 items writes")
                           .arg(fw::Encoding::FromMacRoman(pass.stray))
                           .arg(count));
    }
    std::vector<Damage> damage(size_t(count) + 1, Damage::None);
    if (!pass.guarded || !itemByItem) {
        for (qint32 n = 1; n <= count; ++n) {
            if (!pass.items[size_t(n)].findable) {
                damagedCatalog(QStringLiteral("Item %1 of the catalog has neither a path nor an alias record").arg(n));
            }
        }
    }
    if (!pass.guarded) return damage;
    if (!pass.wrongKind.isEmpty()) {
        damagedCatalog(QStringLiteral("The catalog's %1 holds a value of another kind")
                           .arg(fw::Encoding::FromMacRoman(pass.wrongKind)));
    }
    if (form != kWholeCatalogForm && !itemByItem) damagedCatalog(QStringLiteral("The catalog's check is of no known form"));
    for (size_t i = 0; i < kCatalogKeys.size(); ++i) {
        if (kCatalogKeys[i].alwaysWritten && !pass.present[i]) {
            damagedCatalog(QStringLiteral("The catalog lacks its %1").arg(nameOf(kCatalogKeys[i].name)));
        }
    }
    if (stored.size() != guardBytes(form, count) ||
        QByteArrayView(stored).sliced(1, kRecordsDigestBytes) != QByteArrayView(pass.digest)) {
        damagedCatalog(QStringLiteral("The catalog's records are not the ones saved"));
    }
    for (qint32 n = 1; n <= count; ++n) {
        const ItemPass& item = pass.items[size_t(n)];
        const QByteArrayView guard = QByteArrayView(stored).sliced(1 + kRecordsDigestBytes + (n - 1) * itemGuardBytes(form),
                                                                   itemGuardBytes(form));
        bool lacks = false;
        for (size_t i = 0; i < kItemKeys.size(); ++i) {
            if (i == kAliasIndex || !kItemKeys[i].alwaysWritten || item.present[i]) continue;
            if (!itemByItem) damagedCatalog(QStringLiteral("The catalog lacks its %1").arg(key(kItemKeys[i].name, n).text()));
            lacks = true;
        }
        if (!itemByItem && item.wrongKind) damagedCatalog(QStringLiteral("Item %1 of the catalog holds a value of another kind").arg(n));
        if (!itemByItem && !item.present[kAliasIndex]) {
            damagedCatalog(QStringLiteral("The catalog lacks its %1").arg(key(kItemKeys[kAliasIndex].name, n).text()));
        }
        const bool aliasSound = item.present[kAliasIndex] && sameBytes(guard.last(kAliasDigestBytes), item.alias);
        const bool recordsSound = !itemByItem || (!lacks && !item.wrongKind && !item.scattered && item.digested &&
                                                  sameBytes(guard.first(kItemDigestBytes), item.digest));
        damage[size_t(n)] = recordsSound ? (aliasSound ? Damage::None : Damage::Alias)
                                         : (aliasSound ? Damage::Records : Damage::Both);
    }
    return damage;
}

// A fresh alias record of item n, whose stored one is damaged, made of the
// item where its folder and title say; empty when it isn't there.
QByteArray aliasFoundAgain(const DranulPrefs& store, qint32 n) {
    const fw::FolderItemPtr item = Veilnest::FindAt(textValue(store, key("KeyFolderPath", n)),
                                                    textValue(store, key("KeyFolderTitle", n)),
                                                    store.getBoolValue(key("KeyFolderVisible", n)));
    return item ? plat::AliasRecord::Create(item->AbsolutePath()) : QByteArray();
}

// The oldest catalogs kept neither kind nor folder flag: every item was a folder.
void convertOldestItems(DranulPrefs& store, qint32 count) {
    const QString folderKind = plat::ItemKind::KindOf(QCoreApplication::applicationDirPath());
    for (qint32 i = 1; i <= count; ++i) {
        store.setValue(key("KeyFolderKind", i), folderKind);
        store.setValue(key("KeyFolderDirectory", i), true);
        fw::Yield();
    }
}

// Item n of `store`; `alias`, when given, stands for its stored alias record.
std::shared_ptr<Veilnest> buildRecord(const DranulPrefs& store, qint32 n, const QByteArray* alias) {
    auto record = std::make_shared<Veilnest>(nullptr);
    record->FolderPath = textValue(store, key("KeyFolderPath", n));
    record->FolderAliasRecord = alias ? *alias : store.getStrValue(key("KeyFolderAliasRecord", n));
    record->Password = textValue(store, key("KeyFolderPassword", n));
    record->SetFolderTitle(textValue(store, key("KeyFolderTitle", n)));
    record->FolderKind = textValue(store, key("KeyFolderKind", n));
    record->FolderDirectory = store.getBoolValue(key("KeyFolderDirectory", n));
    // Shown until the item is found; a launch changes nothing on disk by itself.
    record->SetStoredFolderVisible(store.getBoolValue(key("KeyFolderVisible", n)));
    record->StatusText = textValue(store, key("KeyStatusText", n));
    record->ActionButtonCaption = textValue(store, key("KeyActionButtonCaption", n));
    record->ActionButtonEnabled = store.getBoolValue(key("KeyActionButtonEnabled", n));
    record->CreationDate = textValue(store, key("KeyCreationDate", n));
    record->ModificationDate = textValue(store, key("KeyModificationDate", n));
    record->SetFolderCreationDate(store.getDateValue(key("KeyFolderCreationDate", n)));
    record->SetFolderModificationDate(store.getDateValue(key("KeyFolderModificationDate", n)));
    record->FoldersText = textValue(store, key("KeyEnclosedFolders", n));
    record->FoldersLongText = textValue(store, key("KeyEnclosedFoldersLong", n));
    record->FilesText = textValue(store, key("KeyEnclosedFiles", n));
    record->FilesLongText = textValue(store, key("KeyEnclosedFilesLong", n));
    record->FolderSize = store.getDblValue(key("KeyFolderSize", n));

    // A picture that is missing or can't be rebuilt leaves the record the icon
    // it was made with; without an icon there is nothing to put a mask on.
    QByteArray head;
    QByteArray maskHead;
    const StoredBytes icon = store.getStoredValue(key("KeyFolderPict", n), &head);
    const StoredBytes mask = store.getStoredValue(key("KeyFolderPictMask", n), &maskHead);
    if (fw::PicturePtr picture = storedIcon(icon, head, mask, maskHead, record->FolderXImage)) {
        record->FolderXImage = picture;
        record->FolderXImageMask = picture->Mask();
        record->StoredPict = {picture, icon};
        record->StoredPictMask = {record->FolderXImageMask, mask};
    }
    const StoredBytes dimmed = store.getStoredValue(key("KeyFolderPictDimmed", n), &head);
    if (fw::PicturePtr picture = storedPicture(dimmed, head, record->FolderXImageDimmed)) {
        record->FolderXImageDimmed = picture;
        record->StoredPictDimmed = {picture, dimmed};
    }
    return record;
}

// Item n of `store` as what damage left of it allows; a damaged item the
// user must hear of goes into `damaged`.
std::shared_ptr<Veilnest> loadItem(const DranulPrefs& store, qint32 n, Damage damage, std::vector<DamagedItem>& damaged) {
    const QString storedTitle = textValue(store, key("KeyFolderTitle", n));
    switch (damage) {
    case Damage::None:
        break;
    case Damage::Alias: {
        // Its folder and title are as saved, and say where it is. Found there,
        // it gets a fresh record, as an item moved since does; else it is
        // looked for there again whenever it is asked for.
        const QByteArray found = aliasFoundAgain(store, n);
        if (found.isEmpty()) damaged.push_back({n, storedTitle, false});
        return buildRecord(store, n, &found);
    }
    case Damage::Records: {
        // Only the alias record is as saved: what else the item is comes from
        // the item itself. Its password can't be told from damage, and isn't
        // needed: the first item's stands in for the launch password only
        // when the catalog's own check vouches for it.
        std::shared_ptr<Veilnest> record = buildRecord(store, n, nullptr);
        record->Password.clear();
        const QString found = plat::AliasRecord::Resolve(record->FolderAliasRecord).path;
        if (found.isEmpty()) {
            // Nothing but its alias record may find it.
            record->FolderPath.clear();
            damaged.push_back({n, storedTitle, false});
        } else {
            record->TakeFoundFolder(fw::FolderItem::FromPath(found));
            damaged.push_back({n, record->FolderTitle(), true});
        }
        return record;
    }
    case Damage::Both: {
        // Nothing stored of it can be trusted to find it: it stays missing.
        const QByteArray none;
        std::shared_ptr<Veilnest> record = buildRecord(store, n, &none);
        record->Password.clear();
        record->FolderPath.clear();
        damaged.push_back({n, storedTitle, false});
        return record;
    }
    }
    return buildRecord(store, n, nullptr);
}

// Raises when the file can't be read or is damaged.
LoadedCatalog readCatalog(const fw::FolderItem& file) {
    // Something that is no file (a FIFO, a device, a folder) counts as damaged.
    qint64 fileSize = 0;
    {
        prefsfile::ReadFile probe;
        probe.openOrRaise(file.NativePath());
        fileSize = probe.size();
    }

    DranulPrefs current(file, kCurrentSection, kOlderSection);
    DranulPrefs* store = &current;
    // Released at the end of the load, which writes the converted section back.
    std::unique_ptr<DranulPrefs> oldest;
    if (current.isEmpty()) {
        oldest = std::make_unique<DranulPrefs>(file, kOldestSection);
        if (!oldest->isEmpty()) {
            const qint32 count = checkedCount(*oldest, fileSize);
            checkRecords(*oldest, count, false);
            convertOldestItems(*oldest, count);
        }
        store = oldest.get();
    }
    // Every save writes a catalog section with the count, the password and the
    // flag: a file without one (an empty file too) is a catalog that lost what
    // it held, or whose section name or directory was hit.
    if (store->isEmpty()) damagedCatalog(QStringLiteral("The file holds no catalog section"));

    LoadedCatalog catalog;
    catalog.count = checkedCount(*store, fileSize);
    const std::vector<Damage> damage = oldest ? std::vector<Damage>() : checkRecords(*store, catalog.count, true);
    // The launch password is the one text kept as it is stored: a hash, or a
    // clear value of an older version that the next save hashes.
    catalog.password = textValue(*store, kLaunchPassword);
    if (catalog.password.isEmpty()) catalog.password = textValue(*store, key("KeyFolderPassword", 1));
    catalog.requirePassword = store->getBoolValue(kRequirePassword);
    catalog.items.reserve(size_t(catalog.count));
    for (qint32 n = 1; n <= catalog.count; ++n) {
        catalog.items.push_back(loadItem(*store, n, damage.empty() ? Damage::None : damage[size_t(n)], catalog.damaged));
        fw::Yield();
    }
    return catalog;
}

// Moves an unreadable catalog out of the way under a name nothing else uses,
// so neither this launch nor a later one writes over it. Empty when it can't.
QString keepAside(const fw::FolderItem& file) {
    const QString base = file.NativePath() + QStringLiteral(".damaged-") +
                         QDateTime::fromMSecsSinceEpoch(fw::clock::CalendarMilliseconds())
                             .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= kMaxKeptAsideNames; ++attempt) {
        const QString target = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        const int error = plat::RenameNoReplace(file.NativePath(), target);
        if (error == 0) return target;
        if (error != EEXIST) break;
    }
    return {};
}

CatalogLoadProblem reportUnreadable(AppState& app, const fw::FolderItem& file, const QString& why) {
    app.CatalogLoadFailed = true;
    CatalogLoadProblem problem;
    problem.keptAsidePath = keepAside(file);
    // Once it is aside, this launch's list is saved as any other.
    app.CatalogWriteRefused = problem.keptAsidePath.isEmpty();
    if (problem.keptAsidePath.isEmpty()) {
        problem.message = Texts::kListUnreadableLeftInPlace().arg(Texts::kQuoted().arg(file.NativePath()));
    } else {
        problem.message = Texts::kListUnreadableKeptAside().arg(Texts::kQuoted().arg(problem.keptAsidePath));
    }
    qWarning("Catalog %s could not be read: %s", qPrintable(file.NativePath()), qPrintable(why));
    return problem;
}

// Items beyond these are counted, not named: a message box holds a few lines.
constexpr size_t kDamagedItemsNamed = 10;

CatalogLoadProblem reportDamagedItems(const fw::FolderItem& file, const std::vector<DamagedItem>& damaged) {
    CatalogLoadProblem problem;
    QStringList lines = {Texts::kDamagedItems()};
    for (const DamagedItem& item : damaged) {
        problem.damagedItems.push_back(item.n);
        qWarning("Catalog %s: item %d was damaged and %s", qPrintable(file.NativePath()), int(item.n),
                 item.found ? "found again" : "not found");
        if (size_t(lines.size()) > kDamagedItemsNamed) continue;
        const QString title = Texts::kQuoted().arg(item.title);
        lines << (item.found ? Texts::kDamagedItemFound().arg(title)
                             : Texts::kDamagedItemMissing().arg(QString::number(item.n), title));
    }
    if (damaged.size() > kDamagedItemsNamed) lines << Texts::kDamagedItemsMore().arg(damaged.size() - kDamagedItemsNamed);
    problem.message = lines.join(u'\n');
    return problem;
}

consteval size_t itemKey(std::string_view name) {
    for (size_t i = 0; i < kItemKeys.size(); ++i) {
        if (kItemKeys[i].name == name) return i;
    }
    throw "no such key";
}

// Puts item n into the store under its keys, in the order of kItemKeys, and
// what the guard takes of them into `guard` when given.
void putItem(DranulPrefs& store, Veilnest& item, qint32 n, GuardOfSave* guard, fw::FolderLooks* looks = nullptr) {
    // The first item's password stands in for an empty launch password, so no
    // item password is kept in the clear either.
    item.Password = LaunchPassword::StoredForm(item.Password);
    const auto put = [&](size_t index, const auto& value) {
        store.setValue(key(kItemKeys[index].name, n), value);
        if (guard) guard->took(store, index, n);
    };
    const auto putPicture = [&](size_t index, const fw::PicturePtr& picture, Veilnest::StoredPicture& stored) {
        storePicture(store, key(kItemKeys[index].name, n), picture, stored);
    };

    // The title, the state and the dates as they are on disk now.
    const Veilnest::StateToSave now = item.CurrentStateToSave(looks);
    put(itemKey("KeyFolderPath"), item.FolderPath);
    put(itemKey("KeyFolderAliasRecord"), item.FolderAliasRecord);
    put(itemKey("KeyFolderPassword"), item.Password);
    put(itemKey("KeyFolderTitle"), now.title);
    put(itemKey("KeyFolderKind"), item.FolderKind);
    put(itemKey("KeyFolderDirectory"), item.FolderDirectory);
    put(itemKey("KeyFolderVisible"), now.visible);
    put(itemKey("KeyStatusText"), item.StatusText);
    put(itemKey("KeyActionButtonCaption"), item.ActionButtonCaption);
    put(itemKey("KeyActionButtonEnabled"), item.ActionButtonEnabled);
    put(itemKey("KeyCreationDate"), item.CreationDate);
    put(itemKey("KeyModificationDate"), item.ModificationDate);
    // A record that never knew its item's dates has none to store; it reads
    // back with the current date, as any missing date does.
    if (now.created) put(itemKey("KeyFolderCreationDate"), *now.created);
    if (now.modified) put(itemKey("KeyFolderModificationDate"), *now.modified);
    put(itemKey("KeyEnclosedFolders"), item.FoldersText);
    put(itemKey("KeyEnclosedFoldersLong"), item.FoldersLongText);
    put(itemKey("KeyEnclosedFiles"), item.FilesText);
    put(itemKey("KeyEnclosedFilesLong"), item.FilesLongText);
    put(itemKey("KeyFolderSize"), item.FolderSize);
    putPicture(itemKey("KeyFolderPict"), item.FolderXImage, item.StoredPict);
    putPicture(itemKey("KeyFolderPictDimmed"), item.FolderXImageDimmed, item.StoredPictDimmed);
    putPicture(itemKey("KeyFolderPictMask"), item.FolderXImageMask, item.StoredPictMask);
    if (guard) guard->endItem(item.FolderAliasRecord);
}

}  // namespace

fw::FolderItemPtr GetFolderInfoCatalog() {
    const QString productPath = plat::AppFolders::ApplicationSupport(kMakerFolderName, kProductFolderName);
    const QString makerPath = QFileInfo(productPath).absolutePath();
    const QString supportPath = QFileInfo(makerPath).absolutePath();
    if (!QDir().mkpath(supportPath)) return nullptr;

    const fw::FolderItemPtr maker = ensureFolder(fw::FolderItem::FromPath(makerPath));
    const fw::FolderItemPtr product = ensureFolder(maker ? maker->Child(kProductFolderName) : nullptr);
    if (!product) return nullptr;
    fw::FolderItemPtr catalog = product->Child(kCatalogFileName);
    if (!catalog || catalog->Exists()) return catalog;

    const QString older = plat::AppFolders::Preferences(kMakerFolderName, kProductFolderName) + u'/' +
                          QLatin1String(kCatalogFileName);
    // Without the copy a save would put an empty catalog in its place, and the
    // older one would never be looked at again: a failed copy raises.
    if (QFileInfo::exists(older)) copyOlderCatalog(older, catalog->NativePath());
    return catalog;
}

std::optional<CatalogLoadProblem> GetFoldersInfo() {
    AppState& app = AppState::Instance();
    fw::FolderItemPtr file;
    try {
        file = GetFolderInfoCatalog();
    } catch (const std::exception& e) {
        // A list saved now would take the older catalog's place, and that
        // one would never be looked at again.
        app.CatalogLoadFailed = true;
        app.CatalogWriteRefused = true;
        return CatalogLoadProblem{Texts::kOlderListNotTakenOver().arg(QString::fromUtf8(e.what())), QString(), {}};
    }
    if (!file || !file->Exists()) return std::nullopt;

    LoadedCatalog catalog;
    try {
        catalog = readCatalog(*file);
    } catch (const std::exception& e) {
        return reportUnreadable(app, *file, QString::fromUtf8(e.what()));
    }

    // Nothing of the state changes until the whole catalog was read.
    app.HowManyFolders = catalog.count;
    app.Password = catalog.password;
    if (!app.RequirePassword) app.RequirePassword = catalog.requirePassword;
    for (auto& item : catalog.items) app.sf.push_back(std::move(item));
    if (!catalog.damaged.empty()) return reportDamagedItems(*file, catalog.damaged);
    return std::nullopt;
}

std::shared_ptr<Veilnest> GetFoldersInfo(DranulPrefs* store, qint32 n) {
    if (!store || store->isEmpty()) return nullptr;
    return buildRecord(*store, n, nullptr);
}

bool SetFoldersInfo() {
    AppState& app = AppState::Instance();
    if (app.CatalogWriteRefused) return false;
    const fw::CriticalSectionGuard saving(saveLock());

    const fw::FolderItemPtr file = GetFolderInfoCatalog();
    if (!file) throw fw::IOException(Texts::kNoFolderForTheList());

    // The list as it stands now: the save yields, and a list changed meanwhile
    // must not make the count and the items disagree.
    const std::vector<std::shared_ptr<Veilnest>> items = app.sf;
    // An older clear password is hashed now, once.
    app.Password = LaunchPassword::StoredForm(app.Password);

    // The section is written anew: what the old file holds of it is not read.
    // Each item sets its keys; most of an item's bytes are pictures, which are
    // not encoded with the records.
    constexpr size_t kRecordBytesPerItem = 1024;
    DranulPrefs store(*file, kCurrentSection,
                      DranulPrefs::Replacing{kItemKeys.size() * items.size() + kCatalogKeys.size() + 1,
                                             kRecordBytesPerItem * items.size()});
    store.setFileMode(0600);
    GuardOfSave guard(items.size());
    store.setValue(kHowManyFolders, qint32(items.size()));
    guard.tookCatalog(store, 0);
    store.setValue(kLaunchPassword, app.Password);
    guard.tookCatalog(store, kLaunchPasswordIndex);
    store.setValue(kRequirePassword, app.RequirePassword);
    guard.tookCatalog(store, 2);
    {
        // Each item's title, state and dates are read from the disk as they
        // are now, and items share their folders: each folder is opened once,
        // and each .hidden list read once, between two turns of the others.
        const plat::OneLook::Scope oneLook;
        fw::FolderLooks looks;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]) putItem(store, *items[i], qint32(i + 1), &guard, &looks);
            fw::Yield();
        }
    }
    store.setValue(kGuard, guard.result());
    store.writeToFile();
    return true;
}

void SetFoldersInfo(DranulPrefs* store, const std::shared_ptr<Veilnest>& item, qint32 n) {
    if (store && item) putItem(*store, *item, n, nullptr);
}

fw::CriticalSection& CatalogSaveLock() { return saveLock(); }

bool CatalogSaveInProgress() { return saveLock().IsHeld(); }

qint64 PictureEncodingCount() { return gEncodings; }

}  // namespace FoldersManagement
