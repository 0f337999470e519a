#include "model/DranulPrefs.h"

#include "model/DranulPrefsFile.h"
#include "platform/StoredFile.h"

#include "framework/core/BinaryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/core/Yield.h"

#include <QFile>
#include <QStringView>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

using namespace prefsfile;

namespace {

constexpr qsizetype kMaxNameBytes = 255;
constexpr qint64 kSmallestRecord = 3;  // empty key, type code, one-byte Boolean

quint64 bitsOf(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

double doubleOf(quint64 bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// Keys are short: eight bytes at a time, then a final mix, so that every bit
// of the result depends on every byte.
quint32 hashOf(QByteArrayView key) {
    const char* p = key.data();
    qsizetype n = key.size();
    quint64 h = 0x9E3779B97F4A7C15ull * quint64(n + 1);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    quint64 tail = 0;
    for (qsizetype i = 0; i < n; ++i) tail |= quint64(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return quint32(h ^ (h >> 32));
}
quint64 indexEntry(quint32 hash, size_t position) { return (quint64(hash) << 32) | quint64(position + 1); }

void checkNameLength(qsizetype length, const char* what) {
    if (length > kMaxNameBytes) {
        throw fw::OutOfBoundsException(
            QStringLiteral("A %1 of %2 bytes is longer than 255 bytes").arg(QLatin1String(what)).arg(length));
    }
}

QByteArray checkedName(const QString& text, const char* what) {
    QByteArray bytes = fw::Encoding::ToMacRoman(text);
    checkNameLength(bytes.size(), what);
    return bytes;
}

}  // namespace

// Callers use ASCII keys, hundreds of thousands of them per catalog: those
// need no heap allocation.
QByteArrayView DranulPrefs::Key::bytes(char* buffer, QByteArray& converted) const {
    if (!mText) {
        const char* p = mLatin1.data();
        const qsizetype n = mLatin1.size();
        quint64 seen = 0;
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            seen |= w;
        }
        for (; i < n; ++i) seen |= quint64(static_cast<unsigned char>(p[i]));
        if ((seen & 0x8080808080808080ull) == 0) return QByteArrayView(p, n);
        converted = fw::Encoding::ToMacRoman(QString(mLatin1));
        return converted;
    }
    if (mText->size() <= kMaxNameBytes) {
        const QChar* from = mText->constData();
        char16_t seen = 0;
        for (qsizetype i = 0; i < mText->size(); ++i) {
            seen |= from[i].unicode();
            buffer[i] = char(from[i].unicode());
        }
        if (seen < 0x80) return QByteArrayView(buffer, mText->size());
    }
    converted = fw::Encoding::ToMacRoman(*mText);
    return converted;
}

DranulPrefs::DranulPrefs(const fw::FolderItem& file, const QString& version)
    : mVersion(checkedName(version, "section name")), mFile(file) {
    readFromFile(mVersion, false);
}

DranulPrefs::DranulPrefs(const fw::FolderItem& file, const QString& version, Replacing expected)
    : mVersion(checkedName(version, "section name")), mFile(file), mEncoded(std::make_unique<Encoded>()),
      mChanged(true) {
    mEncoded->bytes.reserve(expected.bytes);
    mEncoded->keyAts.reserve(expected.records);
    mEncoded->hashes.reserve(expected.records);
}

DranulPrefs::DranulPrefs(const fw::FolderItem& file, const QString& version, const QString& olderVersion)
    : DranulPrefs(file, version) {
    if (!isEmpty()) return;
    readFromFile(checkedName(olderVersion, "section name"), true);
    if (isEmpty()) return;
    mImported = true;
    writeToFile();
}

DranulPrefs::~DranulPrefs() {
    if (!mChanged) return;
    // Released by an error (or a killed thread) part-way through setting the
    // values: writing them would put a half-made section over a whole one.
    if (std::uncaught_exceptions() > mUncaughtAtStart) {
        qWarning("%s was not saved: its values were left half set by an error", qPrintable(mFile.NativePath()));
        return;
    }
    try {
        writeToFile();
    } catch (const std::exception& e) {
        qWarning("Could not save %s: %s", qPrintable(mFile.NativePath()), e.what());
    }
}

void DranulPrefs::clearValues() {
    if (mEncoded) mEncoded = std::make_unique<Encoded>();
    mRecords.clear();
    mBytes.clear();
    mArrays.clear();
    mLeft.clear();
    mGiven.clear();
    mHeld.clear();
    mSource.reset();
    mHashes.clear();
    mIndex = {};
    mIndexed = 0;
    mNear = 0;
}

void DranulPrefs::readFromFile(const QByteArray& section, bool olderStringForm) {
    clearValues();
    // A file that is missing or can't be read holds no values, like an absent
    // section; damage in what was read raises, and so does something that is
    // no file at all (a FIFO, a device, a folder), which is never opened.
    auto file = std::make_shared<ReadFile>();
    if (const int error = file->open(mFile.NativePath())) {
        if (isNotAFile(error)) notAFile(mFile.NativePath());
        return;
    }
    const qint64 length = file->size();
    if (length < 4) return;
    try {
        const auto directory = readDirectory(*file, length);
        if (!directory) {
            throw fw::UnsupportedFormatException(QStringLiteral("%1 is not a key/value file").arg(file->path()));
        }
        for (const DirectoryEntry& entry : *directory) {
            if (!fw::TextEquals(entry.name, section)) continue;
            SectionReader reader(*file, entry.start, entry.end);
            readRecords(reader, olderStringForm);
            break;
        }
    } catch (const fw::UnsupportedFormatException&) {
        clearValues();  // nothing of a section that failed to read survives
        throw;
    } catch (const fw::IOException&) {
        clearValues();
    }
    if (!mLeft.empty()) mSource = std::move(file);
}

// Reads the records of a section, unscrambling keys and strings into mBytes;
// long strings stay where they are but for their first bytes.
void DranulPrefs::readRecords(SectionReader& reader, bool olderStringForm) {
    while (reader.left() > 0) {
        Record value;
        const qint64 keyLength = reader.u8();
        {
            const char* stored = reader.take(keyLength);
            scrambleKey(stored, qsizetype(keyLength), reserveBytes(qsizetype(keyLength), value.keyAt));
        }
        value.keyLength = quint8(keyLength);
        const quint8 type = reader.u8();
        switch (type) {
        case kInteger:
            value.kind = Kind::Integer;
            value.payload = quint32(reader.i32());
            break;
        case kDouble:
        case kDate:
            value.kind = type == kDouble ? Kind::Double : Kind::Date;
            value.payload = reader.u64();
            break;
        case kString: {
            const qint64 count = olderStringForm ? qint64(reader.u16()) : qint64(quint32(reader.i32()));
            value.kind = Kind::String;
            if (count < kLeftInFileFrom) {
                const char* stored = reader.take(count);
                quint32 at;
                scrambleKey(stored, qsizetype(count), reserveBytes(qsizetype(count), at));
                value.payload = (quint64(at) << 32) | quint64(count);
                break;
            }
            Left left;
            left.offset = reader.pos();
            left.length = count;
            left.headLength = quint32(kHeadBytes);
            const char* head = reader.peek(kHeadBytes);
            scrambleKey(head, qsizetype(kHeadBytes), reserveBytes(qsizetype(kHeadBytes), left.headAt));
            reader.skip(count);
            value.where = Where::File;
            value.payload = mLeft.size();
            mLeft.push_back(left);
            break;
        }
        case kBoolean:
            value.kind = Kind::Boolean;
            value.payload = reader.u8() != 0 ? 1 : 0;
            break;
        case kIntegerArray: {
            // The bound and the elements it claims, as far as the section holds
            // them: the array checks its bound against what it is given.
            const qint64 count = qint64(qFromBigEndian<qint32>(reader.peek(4))) + 1;
            const qint64 n = count < 0 ? 4 : std::min(reader.left(), 4 + 4 * count);
            fw::BinaryStream stream(QByteArray(reader.take(n), qsizetype(n)));
            PrefsIntArray array;
            array.read(stream);
            value.kind = Kind::IntegerArray;
            value.payload = mArrays.size();
            mArrays.push_back(std::move(array));
            break;
        }
        default:
            damaged(QStringLiteral("unknown type code %1").arg(type));
        }
        // A later record of the same key replaces the value when the index takes it in.
        mRecords.push_back(value);
        mHashes.push_back(hashOf(keyOf(value)));
        fw::Yield();
    }
}

QByteArrayView DranulPrefs::keyOf(const Record& record) const {
    return QByteArrayView(mBytes.data() + record.keyAt, record.keyLength);
}

qint64 DranulPrefs::lengthOf(const Record& record) const {
    switch (record.where) {
    case Where::Bytes: return qint64(record.payload & 0xFFFFFFFFu);
    case Where::File: return mLeft[record.payload].length;
    case Where::Given: return mGiven[record.payload].size();
    case Where::Held: return mHeld[record.payload].size();
    }
    return 0;
}

QByteArray DranulPrefs::stringOf(const Record& record) const {
    switch (record.where) {
    case Where::Bytes:
        return QByteArray(mBytes.data() + (record.payload >> 32), qsizetype(record.payload & 0xFFFFFFFFu));
    case Where::File: return storedOf(record).read();
    case Where::Given: return mGiven[record.payload];
    case Where::Held: return mHeld[record.payload].read();
    }
    return {};
}

StoredBytes DranulPrefs::storedOf(const Record& record) const {
    switch (record.where) {
    case Where::Bytes: return StoredBytes(stringOf(record));
    case Where::File: {
        const Left& left = mLeft[record.payload];
        return StoredBytes(mSource, left.offset, left.length);
    }
    case Where::Given: return StoredBytes(mGiven[record.payload]);
    case Where::Held: return mHeld[record.payload];
    }
    return {};
}

// The slot that holds `key`, or the free slot where it belongs. Each slot
// keeps the key's hash, so a probe rarely has to look at a record.
size_t DranulPrefs::slotOf(QByteArrayView key, quint32 hash) const {
    const size_t mask = mIndex.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 entry = mIndex[slot];
        if (entry == 0) return slot;
        if (quint32(entry >> 32) == hash && keyOf(mRecords[quint32(entry) - 1]) == key) return slot;
    }
}

// Indexes every record afresh. The index is far bigger than the cache and a
// probe waits for memory, so the slots of the next few records are fetched
// while one is placed. The first record of a key takes the value of the
// last, and the others go.
void DranulPrefs::rebuildIndex() const {
    const size_t count = mRecords.size();
    size_t slotCount = 64;
    while (slotCount < 2 * count) slotCount *= 2;  // at most half full
    const size_t mask = slotCount - 1;
    mIndex.assign(slotCount, 0);
    std::vector<size_t> repeated;
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < std::min(count, kAhead); ++i) __builtin_prefetch(&mIndex[mHashes[i] & mask]);
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(&mIndex[mHashes[i + kAhead] & mask]);
        const quint32 hash = mHashes[i];
        size_t slot = hash & mask;
        // A record is looked at only when its hash turns up again.
        for (; mIndex[slot] != 0; slot = (slot + 1) & mask) {
            if (quint32(mIndex[slot] >> 32) != hash) continue;
            Record& first = mRecords[quint32(mIndex[slot]) - 1];
            if (keyOf(first) != keyOf(mRecords[i])) continue;
            first.kind = mRecords[i].kind;
            first.where = mRecords[i].where;
            first.payload = mRecords[i].payload;
            repeated.push_back(i);
            break;
        }
        if (mIndex[slot] == 0) mIndex[slot] = indexEntry(hash, i);
    }
    mIndexed = count;
    if (repeated.empty()) return;

    size_t kept = 0;
    auto next = repeated.cbegin();
    for (size_t i = 0; i < count; ++i) {
        if (next != repeated.cend() && *next == i) {
            ++next;
            continue;
        }
        mRecords[kept] = mRecords[i];
        mHashes[kept++] = mHashes[i];
    }
    mRecords.resize(kept);
    mHashes.resize(kept);
    rebuildIndex();
}

// Takes the records set or read since the last lookup into the index. A key
// that is there already takes the later value and keeps its place, as a key
// repeated in a file or set twice does; its later record goes.
void DranulPrefs::indexPending() const {
    materialize();
    const size_t count = mRecords.size();
    if (mIndexed == count) return;
    if (mIndex.size() < 2 * count) {
        rebuildIndex();
        return;
    }
    size_t kept = mIndexed;
    for (size_t i = mIndexed; i < count; ++i) {
        const Record record = mRecords[i];
        const quint32 hash = mHashes[i];
        const size_t slot = slotOf(keyOf(record), hash);
        if (mIndex[slot] != 0) {
            Record& first = mRecords[quint32(mIndex[slot]) - 1];
            first.kind = record.kind;
            first.where = record.where;
            first.payload = record.payload;
            continue;
        }
        mIndex[slot] = indexEntry(hash, kept);
        mRecords[kept] = record;
        mHashes[kept++] = hash;
    }
    mRecords.resize(kept);
    mHashes.resize(kept);
    mIndexed = kept;
}

char* DranulPrefs::reserveBytes(qsizetype n, quint32& at) {
    // Offsets are 32 bits wide; a file can't hold more than 2 GiB anyway.
    if (mBytes.size() + size_t(n) > UINT_MAX) {
        throw fw::OutOfBoundsException(QStringLiteral("Too many bytes for one key/value file"));
    }
    at = quint32(mBytes.size());
    mBytes.resize(mBytes.size() + size_t(n));
    return mBytes.data() + at;
}

quint32 DranulPrefs::appendBytes(QByteArrayView bytes) {
    if (mBytes.size() + size_t(bytes.size()) > UINT_MAX) {
        throw fw::OutOfBoundsException(QStringLiteral("Too many bytes for one key/value file"));
    }
    const quint32 at = quint32(mBytes.size());
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return at;
}

// Text as Mac OS Roman; ASCII, the same in both, goes in without a copy between.
quint32 DranulPrefs::appendText(const QString& text) {
    if (!fw::Encoding::IsAscii(text)) return appendBytes(fw::Encoding::ToMacRoman(text));
    quint32 at;
    char* to = reserveBytes(text.size(), at);
    const QChar* from = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) to[i] = char(from[i].unicode());
    return at;
}

const DranulPrefs::Record* DranulPrefs::find(const Key& key) const {
    if (mRecords.empty()) return nullptr;
    std::array<char, kMaxNameBytes> buffer;
    QByteArray converted;
    const QByteArrayView bytes = key.bytes(buffer.data(), converted);
    if (bytes.size() > kMaxNameBytes) return nullptr;  // no key that long is stored
    indexPending();
    const quint32 hash = hashOf(bytes);
    const auto matches = [&](size_t i) { return mHashes[i] == hash && keyOf(mRecords[i]) == bytes; };
    // Callers get an item's keys together, near where they were set and where
    // the file holds them: looking there first spares a trip to the index.
    constexpr size_t kNear = 16;
    const size_t count = mRecords.size();
    if (mNear < count && matches(mNear)) return &mRecords[mNear++];
    for (size_t i = mNear > kNear ? mNear - kNear : 0; i < std::min(count, mNear + kNear); ++i) {
        if (matches(i)) {
            mNear = i + 1;
            return &mRecords[i];
        }
    }
    const quint64 entry = mIndex[slotOf(bytes, hash)];
    if (entry == 0) return nullptr;
    mNear = quint32(entry);  // just after the record found
    return &mRecords[quint32(entry) - 1];
}

DranulPrefs::RecordView DranulPrefs::viewOf(size_t position) const {
    const Record& record = mRecords[position];
    RecordView view{keyOf(record), record.kind, {}, 0, false, 0, position};
    switch (record.kind) {
    case Kind::String:
        view.size = lengthOf(record);
        if (record.where == Where::Bytes) {
            view.bytes = QByteArrayView(mBytes.data() + (record.payload >> 32), qsizetype(view.size));
        } else if (record.where == Where::Given) {
            view.bytes = mGiven[record.payload];
        } else if (record.where == Where::Held && !mHeld[record.payload].inFile()) {
            if (mHeld[record.payload].mPlace) view.bytes = mHeld[record.payload].mPlace->bytes;
        } else {
            view.inFile = true;
        }
        break;
    case Kind::IntegerArray: break;
    default: view.bits = record.payload; break;
    }
    return view;
}

void DranulPrefs::forEachRecord(const std::function<void(const RecordView&)>& visit) const {
    indexPending();  // a key repeated in the file is one key
    for (size_t i = 0; i < mRecords.size(); ++i) visit(viewOf(i));
}


QByteArray DranulPrefs::stringOf(const RecordView& record) const {
    if (record.kind != Kind::String) return {};
    if (!record.inFile) return record.bytes.toByteArray();
    indexPending();
    return record.position < mRecords.size() ? stringOf(mRecords[record.position]) : QByteArray();
}

qint32 DranulPrefs::getIntValue(const Key& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Integer ? qint32(quint32(r->payload)) : 0;
}

QByteArray DranulPrefs::getStrValue(const Key& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::String ? stringOf(*r) : QByteArray();
}

StoredBytes DranulPrefs::getStoredValue(const Key& key, QByteArray* head) const {
    const Record* r = find(key);
    if (head) head->clear();
    if (!r || r->kind != Kind::String) return {};
    if (head) {
        if (r->where == Where::File) {
            const Left& left = mLeft[r->payload];
            *head = QByteArray(mBytes.data() + left.headAt, qsizetype(left.headLength));
        } else {
            *head = stringOf(*r).left(kHeadBytes);
        }
    }
    return storedOf(*r);
}

bool DranulPrefs::getBoolValue(const Key& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Boolean && r->payload != 0;
}

double DranulPrefs::getDblValue(const Key& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Double ? doubleOf(r->payload) : 0.0;
}

fw::Date DranulPrefs::getDateValue(const Key& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Date ? fw::Date(doubleOf(r->payload)) : fw::Date();
}

// A key set again gets a record of its own until the next lookup or write
// folds it into the first; its old string bytes stay unused in mBytes until
// removeAllValues (callers set each key once per save).
void DranulPrefs::set(const Key& key, Kind kind, quint64 payload, Where where) {
    std::array<char, kMaxNameBytes> buffer;
    QByteArray converted;
    const QByteArrayView bytes = key.bytes(buffer.data(), converted);
    checkNameLength(bytes.size(), "key");
    mChanged = true;
    if (mEncoded) {
        encode(bytes, kind, payload, where);
        return;
    }
    Record record;
    record.keyAt = appendBytes(bytes);
    record.keyLength = quint8(bytes.size());
    record.kind = kind;
    record.where = where;
    record.payload = payload;
    mRecords.push_back(record);
    mHashes.push_back(hashOf(bytes));
}

void DranulPrefs::setValue(const Key& key, qint32 value) { set(key, Kind::Integer, quint32(value)); }
void DranulPrefs::setValue(const Key& key, double value) { set(key, Kind::Double, bitsOf(value)); }
void DranulPrefs::setValue(const Key& key, const fw::Date& value) { set(key, Kind::Date, bitsOf(value.TotalSeconds())); }
void DranulPrefs::setValue(const Key& key, bool value) { set(key, Kind::Boolean, value ? 1 : 0); }

void DranulPrefs::setValue(const Key& key, const PrefsIntArray& value) {
    mArrays.push_back(value);
    set(key, Kind::IntegerArray, mArrays.size() - 1);
}

void DranulPrefs::setValue(const Key& key, const QString& text) {
    const quint32 at = appendText(text);
    setString(key, at, qsizetype(mBytes.size() - at));
}

void DranulPrefs::setValue(const Key& key, const QByteArray& bytes) {
    if (bytes.size() < kLeftInFileFrom) {
        setString(key, appendBytes(bytes), bytes.size());
        return;
    }
    // Shared, not copied: pictures are most of a catalog's bytes.
    mGiven.push_back(bytes);
    set(key, Kind::String, mGiven.size() - 1, Where::Given);
}

void DranulPrefs::setValue(const Key& key, const StoredBytes& bytes) {
    if (bytes.isEmpty()) {
        setString(key, appendBytes({}), 0);
        return;
    }
    mHeld.push_back(bytes);
    set(key, Kind::String, mHeld.size() - 1, Where::Held);
}

void DranulPrefs::setString(const Key& key, quint32 at, qsizetype length) {
    set(key, Kind::String, (quint64(at) << 32) | quint64(length));
}

DranulPrefs::RecordView DranulPrefs::lastSet() const {
    if (!mEncoded) return viewOf(mRecords.size() - 1);
    // Made only when asked for: most records are never looked at again.
    Encoded& e = *mEncoded;
    RecordView view = e.last;
    const char* key = e.bytes.data() + e.keyAts.back();
    e.lastKey.resize(quint8(*key));
    scrambleKey(key + 1, qsizetype(e.lastKey.size()), e.lastKey.data());
    view.key = QByteArrayView(e.lastKey.data(), qsizetype(e.lastKey.size()));
    if (e.lastStringAt) {
        e.lastBytes.resize(size_t(view.size));
        scrambleKey(e.bytes.data() + *e.lastStringAt, view.size, e.lastBytes.data());
        view.bytes = QByteArrayView(e.lastBytes.data(), view.size);
    }
    return view;
}

// A value of a Replacing store, put in the form it is written. A string
// given in mBytes goes in scrambled and leaves mBytes; a long one stays where
// it is until the write.
void DranulPrefs::encode(QByteArrayView key, Kind kind, quint64 payload, Where where) {
    Encoded& e = *mEncoded;
    auto& out = e.bytes;
    if (out.size() > UINT_MAX - 1024) throw fw::OutOfBoundsException(QStringLiteral("Too many bytes for one key/value file"));
    e.keyAts.push_back(quint32(out.size()));
    e.hashes.push_back(hashOf(key));
    const auto put = [&out](const char* p, size_t n) { out.insert(out.end(), p, p + n); };
    const auto putScrambled = [&out](QByteArrayView bytes) {
        const size_t at = out.size();
        out.resize(at + size_t(bytes.size()));
        scrambleKey(bytes.data(), bytes.size(), out.data() + at);
    };
    out.push_back(char(key.size()));
    putScrambled(key);
    e.last = RecordView{{}, kind, {}, 0, false, 0, e.keyAts.size() - 1};
    e.lastStringAt.reset();
    char number[8];
    switch (kind) {
    case Kind::Integer:
        out.push_back(char(kInteger));
        qToBigEndian(qint32(quint32(payload)), number);
        put(number, 4);
        e.last.bits = payload;
        break;
    case Kind::Double:
    case Kind::Date:
        out.push_back(char(kind == Kind::Double ? kDouble : kDate));
        qToBigEndian(payload, number);
        put(number, 8);
        e.last.bits = payload;
        break;
    case Kind::Boolean:
        out.push_back(char(kBoolean));
        out.push_back(char(payload != 0 ? 1 : 0));
        e.last.bits = payload != 0 ? 1 : 0;
        break;
    case Kind::IntegerArray: {
        out.push_back(char(kIntegerArray));
        fw::BinaryStream stream;
        mArrays[payload].write(stream);
        const QByteArray bytes = stream.Data();
        put(bytes.constData(), size_t(bytes.size()));
        break;
    }
    case Kind::String: {
        out.push_back(char(kString));
        QByteArrayView bytes;
        qint64 length = 0;
        switch (where) {
        case Where::Bytes:
            length = qint64(payload & 0xFFFFFFFFu);
            bytes = QByteArrayView(mBytes.data() + (payload >> 32), qsizetype(length));
            break;
        case Where::Given:
            bytes = mGiven[payload];
            length = bytes.size();
            break;
        case Where::Held:
            length = mHeld[payload].size();
            if (!mHeld[payload].inFile() && mHeld[payload].mPlace) bytes = mHeld[payload].mPlace->bytes;
            break;
        case Where::File: break;  // never given
        }
        qToBigEndian(qint32(quint32(length)), number);
        put(number, 4);
        e.last.size = length;
        if (where == Where::Bytes) {
            e.lastStringAt = out.size();
            putScrambled(bytes);
            mBytes.resize(size_t(payload >> 32));  // it lives on scrambled only
        } else {
            e.splices.push_back({out.size(), where, size_t(payload)});
            e.last.bytes = bytes;
            e.last.inFile = where == Where::Held && mHeld[payload].inFile();
        }
        break;
    }
    }
    if (out.size() > UINT_MAX) throw fw::OutOfBoundsException(QStringLiteral("Too many bytes for one key/value file"));
}

// Whether a key was set twice. The hashes are sorted by their bits, a pass
// that runs through memory in order, rather than placed at random in a table
// far bigger than the cache.
bool DranulPrefs::encodedKeysRepeat() const {
    const Encoded& e = *mEncoded;
    const size_t count = e.hashes.size();
    std::vector<quint64> sorted(count);
    std::vector<quint64> other(count);
    for (size_t i = 0; i < count; ++i) sorted[i] = (quint64(e.hashes[i]) << 32) | i;
    // Three passes of 11, 11 and 10 bits of the hash.
    constexpr int kDigitBits = 11;
    for (int shift = 32; shift < 64; shift += kDigitBits) {
        constexpr size_t kBuckets = size_t(1) << kDigitBits;
        std::array<size_t, kBuckets + 1> starts{};
        for (const quint64 v : sorted) ++starts[((v >> shift) & (kBuckets - 1)) + 1];
        for (size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
        for (const quint64 v : sorted) other[starts[(v >> shift) & (kBuckets - 1)]++] = v;
        sorted.swap(other);
    }
    const auto keyAt = [&e](quint64 v) {
        const quint32 at = e.keyAts[size_t(quint32(v))];
        return QByteArrayView(e.bytes.data() + at + 1, quint8(e.bytes[at]));
    };
    for (size_t i = 1; i < count; ++i) {
        for (size_t j = i; j > 0 && (sorted[j - 1] >> 32) == (sorted[i] >> 32); --j) {
            if (keyAt(sorted[j - 1]) == keyAt(sorted[i])) return true;  // scrambled alike: the same key
        }
    }
    return false;
}

// Makes a Replacing store an ordinary one: its records are read back from
// the form they were encoded in.
void DranulPrefs::materialize() const {
    if (!mEncoded) return;
    const std::unique_ptr<Encoded> e = std::move(mEncoded);
    auto splice = e->splices.cbegin();
    size_t array = 0;
    for (size_t i = 0; i < e->keyAts.size(); ++i) {
        const char* p = e->bytes.data() + e->keyAts[i];
        Record record;
        record.keyLength = quint8(*p++);
        record.keyAt = quint32(mBytes.size());
        mBytes.resize(mBytes.size() + record.keyLength);
        scrambleKey(p, record.keyLength, mBytes.data() + record.keyAt);
        p += record.keyLength;
        switch (quint8(*p++)) {
        case kInteger:
            record.kind = Kind::Integer;
            record.payload = quint32(qFromBigEndian<qint32>(p));
            break;
        case kDouble:
        case kDate:
            record.kind = quint8(p[-1]) == kDouble ? Kind::Double : Kind::Date;
            record.payload = qFromBigEndian<quint64>(p);
            break;
        case kBoolean:
            record.kind = Kind::Boolean;
            record.payload = *p != 0 ? 1 : 0;
            break;
        case kIntegerArray:
            record.kind = Kind::IntegerArray;
            record.payload = array++;
            break;
        default: {  // kString
            record.kind = Kind::String;
            const quint32 length = quint32(qFromBigEndian<qint32>(p));
            p += 4;
            const size_t at = size_t(p - e->bytes.data());
            if (splice != e->splices.cend() && splice->at == at) {
                record.where = splice->where;
                record.payload = splice->index;
                ++splice;
                break;
            }
            const size_t from = mBytes.size();
            mBytes.resize(from + length);
            scrambleKey(p, length, mBytes.data() + from);
            record.payload = (quint64(from) << 32) | length;
            break;
        }
        }
        mHashes.push_back(e->hashes[i]);
        mRecords.push_back(record);
    }
}

void DranulPrefs::removeAllValues() {
    clearValues();
    mChanged = true;
}

// The new file: the other sections byte for byte and in their order (those
// too short for a record, and every old copy of this one, drop out), this section's
// records, then the directory.
void DranulPrefs::writeToFile() {
    // A key set twice is written once, with the later value where it was first set.
    if (mEncoded && encodedKeysRepeat()) materialize();
    if (!mEncoded) indexPending();
    std::vector<DirectoryEntry> others;
    QByteArray carried;  // their bytes, back to back
    // A link is refused before anything is read or unlocked through it.
    if (const int error = plat::StoredFile::CheckReplaceable(QFile::encodeName(mFile.NativePath()));
        error == ELOOP) {
        notAFileToWrite(QFile::encodeName(mFile.NativePath()), error);
    }
    if (mFile.Exists()) {
        // Other sections are carried over, so a file that can't be read can't be
        // replaced; nor can something that is no file, which is never opened.
        ReadFile old;
        if (const int error = old.open(mFile.NativePath())) {
            if (isNotAFile(error)) notAFileToWrite(QFile::encodeName(mFile.NativePath()), error);
            ioFailure(QStringLiteral("Cannot read"), QFile::encodeName(mFile.NativePath()), error);
        }
        if (auto entries = readDirectory(old, old.size())) {
            for (DirectoryEntry& entry : *entries) {
                // The smallest record takes 3 bytes: a shorter section holds no value, and
                // a file of only such sections would end its records before offset 3,
                // which the reader refuses.
                if (!fw::TextEquals(entry.name, mVersion) && entry.end - entry.start >= kSmallestRecord) {
                    others.push_back(std::move(entry));
                }
            }
        }
        qint64 othersSize = 0;
        for (const DirectoryEntry& entry : others) othersSize += entry.end - entry.start;
        carried = QByteArray(othersSize, Qt::Uninitialized);
        char* to = carried.data();
        for (const DirectoryEntry& entry : others) {
            readAt(old, entry.start, to, entry.end - entry.start);
            to += entry.end - entry.start;
        }
    }

    // The most the records can take: a value that can no longer be copied
    // from its file is written empty.
    qint64 recordsSize = 0;
    bool copiesFromFiles = false;
    const auto stringLength = [&](Where where, quint64 payload) {
        copiesFromFiles |= where == Where::File || (where == Where::Held && mHeld[payload].inFile());
        switch (where) {
        case Where::Bytes: return qint64(payload & 0xFFFFFFFFu);
        case Where::File: return mLeft[payload].length;
        case Where::Given: return qint64(mGiven[payload].size());
        case Where::Held: return mHeld[payload].size();
        }
        return qint64(0);
    };
    if (mEncoded) {
        recordsSize = qint64(mEncoded->bytes.size());
        for (const Encoded::Splice& splice : mEncoded->splices) recordsSize += stringLength(splice.where, splice.index);
    }
    for (const Record& r : mRecords) {
        recordsSize += 2 + r.keyLength;
        switch (r.kind) {
        case Kind::Integer: recordsSize += 4; break;
        case Kind::Double:
        case Kind::Date: recordsSize += 8; break;
        case Kind::String: recordsSize += 4 + stringLength(r.where, r.payload); break;
        case Kind::Boolean: recordsSize += 1; break;
        case Kind::IntegerArray: recordsSize += 4 + 4 * qint64(mArrays[r.payload].arr.size()); break;
        }
    }
    const qint64 most = carried.size() + recordsSize;
    if (most > INT_MAX) throw fw::IOException(QStringLiteral("%1 bytes are too many for one key/value file").arg(most));

    // A locked file can't be replaced; it stays unlocked afterwards.
    if (mFile.Locked() && !mFile.SetLocked(false)) {
        throw fw::IOException(QStringLiteral("Cannot unlock %1: %2")
                                  .arg(mFile.NativePath(), QString::fromLocal8Bit(std::strerror(mFile.LastErrorCode()))),
                              mFile.LastErrorCode());
    }
    // Values copied from a file, with where they now lie in the new one.
    struct Moved {
        Where where;
        quint64 index;
        qint64 offset;
    };
    std::vector<Moved> moved;
    bool allMoved = true;
    StoredReader stored;
    const std::shared_ptr<const ReadFile> written = replaceFile(mFile.NativePath(), mFileMode, [&](Writer& w) {
        // A string value past its type code: its count and its bytes. Stored
        // bytes go over as they are stored.
        const auto putString = [&](Where where, quint64 payload) {
            const Left* left = where == Where::File ? &mLeft[payload] : nullptr;
            const StoredBytes::Place* place =
                where == Where::Held && mHeld[payload].inFile() ? mHeld[payload].mPlace.get() : nullptr;
            if (left || place) {
                const ReadFile& from = left ? *mSource : *place->file;
                const qint64 length = left ? left->length : place->length;
                char* to = w.take(4 + length);
                qToBigEndian(qint32(length), to);
                if (stored.read(from, left ? left->offset : place->offset, to + 4, length)) {
                    moved.push_back({where, payload, w.written() - length});
                } else {
                    w.giveBack(4 + length);
                    w.i32(0);
                    allMoved = false;
                }
                return;
            }
            QByteArrayView bytes;
            switch (where) {
            case Where::Bytes:
                bytes = QByteArrayView(mBytes.data() + (payload >> 32), qsizetype(payload & 0xFFFFFFFFu));
                break;
            case Where::Given: bytes = mGiven[payload]; break;
            case Where::Held:
                if (mHeld[payload].mPlace) bytes = mHeld[payload].mPlace->bytes;
                break;
            case Where::File: break;
            }
            w.i32(qint32(quint32(bytes.size())));
            w.scrambled(bytes);
        };
        // Bytes of a Replacing store's records, a stretch at a time.
        const auto putEncoded = [&](size_t from, size_t to) {
            constexpr size_t kStretch = 64 * 1024;
            for (size_t at = from; at < to; at += kStretch) {
                const size_t n = std::min(kStretch, to - at);
                std::memcpy(w.take(qint64(n)), mEncoded->bytes.data() + at, n);
                if (n == kStretch) fw::Yield();
            }
        };

        // No records and no other section: a directory would end at offset 0,
        // which no reader accepts. An empty file reads back as the empty store it is.
        if (most == 0) return;
        w.bytes(carried);
        if (mEncoded) {
            size_t done = 0;
            for (const Encoded::Splice& splice : mEncoded->splices) {
                putEncoded(done, splice.at - 4);
                putString(splice.where, splice.index);
                done = splice.at;
                fw::Yield();
            }
            putEncoded(done, mEncoded->bytes.size());
        }
        for (const Record& r : mRecords) {
            w.name(keyOf(r));
            switch (r.kind) {
            case Kind::Integer: w.u8(kInteger); w.i32(qint32(quint32(r.payload))); break;
            case Kind::Double: w.u8(kDouble); w.u64(r.payload); break;
            case Kind::Date: w.u8(kDate); w.u64(r.payload); break;
            case Kind::String:
                w.u8(kString);
                putString(r.where, r.payload);
                break;
            case Kind::Boolean: w.u8(kBoolean); w.u8(r.payload != 0 ? 1 : 0); break;
            case Kind::IntegerArray: {
                w.u8(kIntegerArray);
                fw::BinaryStream stream;
                mArrays[r.payload].write(stream);
                const QByteArray bytes = stream.Data();
                std::memcpy(w.take(bytes.size()), bytes.constData(), size_t(bytes.size()));
                break;
            }
            }
            fw::Yield();
        }
        const qint64 end = w.written();
        if (end > most) throw fw::IOException(QStringLiteral("The records took more bytes than planned"));

        qint64 sectionEnd = 0;
        for (const DirectoryEntry& entry : others) {
            sectionEnd += entry.end - entry.start;
            w.name(entry.name);
            w.i32(qint32(sectionEnd));
            fw::Yield();
        }
        if (end > carried.size()) {
            w.name(mVersion);
            w.i32(qint32(end));
        }
    }, copiesFromFiles);
    mChanged = false;

    // What was copied is read from the new file from now on, and the old one
    // is let go once nothing else refers to it.
    if (!written) return;
    for (const Moved& m : moved) {
        if (m.where == Where::Held) {
            StoredBytes::Place& place = *mHeld[m.index].mPlace;
            place.file = written;
            place.offset = m.offset;
        } else if (allMoved) {
            mLeft[m.index].offset = m.offset;
        }
    }
    if (allMoved && mSource) mSource = written;
}
