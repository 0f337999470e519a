#include "model/DranulPrefs.h"

#include "framework/core/BinaryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/core/Yield.h"

#include <QFile>
#include <QHashFunctions>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

enum TypeCode : quint8 {
    kInteger = 2,
    kDouble = 5,
    kDate = 7,
    kString = 8,
    kBoolean = 11,
    kIntegerArray = 20,
};

constexpr qsizetype kMaxNameBytes = 255;
constexpr mode_t kNewFileMode = 0600;

constexpr std::array<char, 256> makeSwapTable() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[size_t(b)] = char(((b << 4) | (b >> 4)) & 0xFF);
    return table;
}
constexpr std::array<char, 256> kSwapped = makeSwapTable();

// Keys, section names and string values are stored with the two halves of
// every byte swapped; the same routine undoes it. The other cooperative
// threads get their turn after every byte, as long strings would otherwise
// hold them up. `in` and `out` may be the same.
void scrambleKey(const char* in, qsizetype n, char* out) {
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = kSwapped[static_cast<unsigned char>(in[i])];
        fw::Yield();
    }
}

[[noreturn]] void damaged(const QString& what) {
    throw fw::UnsupportedFormatException(QStringLiteral("Damaged key/value file: %1").arg(what));
}

// Walks big-endian fields through [pos, end) of a block in memory; a field
// that would run past `end` means a damaged file.
class Cursor {
public:
    Cursor(char* data, qint64 pos, qint64 end) : mData(data), mPos(pos), mEnd(end) {}

    qint64 pos() const { return mPos; }
    qint64 left() const { return mEnd - mPos; }

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2)); }
    qint32 i32() { return qFromBigEndian<qint32>(take(4)); }
    quint64 u64() { return qFromBigEndian<quint64>(take(8)); }
    // Unscrambles `n` bytes where they lie and returns their offset.
    qint64 text(qint64 n) {
        char* p = take(n);
        scrambleKey(p, qsizetype(n), p);
        return p - mData;
    }
    char* take(qint64 n) {
        if (n < 0 || n > left()) damaged(QStringLiteral("a field of %1 bytes runs past its end").arg(n));
        char* p = mData + mPos;
        mPos += n;
        return p;
    }

private:
    char* mData;
    qint64 mPos;
    qint64 mEnd;
};

// Fills a buffer of known size from the front.
class Writer {
public:
    explicit Writer(char* data) : mData(data) {}
    qint64 pos() const { return mPos; }
    char* take(qint64 n) {
        char* p = mData + mPos;
        mPos += n;
        return p;
    }
    void u8(quint8 v) { *take(1) = char(v); }
    void i32(qint32 v) { qToBigEndian(v, take(4)); }
    void u64(quint64 v) { qToBigEndian(v, take(8)); }
    void scrambled(QByteArrayView bytes) { scrambleKey(bytes.data(), bytes.size(), take(bytes.size())); }
    void name(QByteArrayView bytes) {
        u8(quint8(bytes.size()));
        scrambled(bytes);
    }

private:
    char* mData;
    qint64 mPos = 0;
};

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

// Reads exactly `n` bytes at `at`, or raises.
void readAt(QFile& file, qint64 at, char* into, qint64 n) {
    if (n == 0) return;
    if (!file.seek(at) || file.read(into, n) != n) {
        throw fw::IOException(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    }
}

struct DirectoryEntry {
    QByteArray name;  // unscrambled
    qint64 start = 0;
    qint64 end = 0;
};

// The directory of a file of `length` bytes. Nothing when its last four bytes
// don't point at a directory (too short a file, or an offset outside
// 3 .. length-5). Raises when an entry runs past the file or a section end
// lies outside the sections; the walk only ever moves forward, so it ends.
std::optional<std::vector<DirectoryEntry>> readDirectory(QFile& file, qint64 length) {
    if (length < 8) return std::nullopt;
    char last[4];
    readAt(file, length - 4, last, 4);
    const qint64 directoryStart = qFromBigEndian<qint32>(last);
    if (directoryStart < 3 || directoryStart > length - 5) return std::nullopt;

    QByteArray bytes(length - directoryStart, Qt::Uninitialized);
    readAt(file, directoryStart, bytes.data(), bytes.size());
    Cursor cursor(bytes.data(), 0, bytes.size());
    std::vector<DirectoryEntry> entries;
    qint64 start = 0;
    while (cursor.left() > 0) {
        DirectoryEntry entry;
        const qint64 nameLength = cursor.u8();
        entry.name = QByteArray(bytes.constData() + cursor.text(nameLength), nameLength);
        entry.start = start;
        entry.end = cursor.i32();
        if (entry.end < start || entry.end > directoryStart) {
            damaged(QStringLiteral("a section ends at %1, outside %2 .. %3").arg(entry.end).arg(start).arg(directoryStart));
        }
        start = entry.end;
        entries.push_back(std::move(entry));
        fw::Yield();
    }
    return entries;
}

[[noreturn]] void ioFailure(const QString& what, const QByteArray& path, int error) {
    throw fw::IOException(QStringLiteral("%1 %2: %3").arg(what, QFile::decodeName(path),
                                                         QString::fromLocal8Bit(std::strerror(error))),
                          error);
}

// Puts `bytes` in a new file beside `path` and renames it over `path`, so a
// crash, a full disk or any failure on the way leaves the old file whole.
void replaceFile(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode) {
    QByteArray target = QFile::encodeName(path);
    // Through a symbolic link the link stays and the file it names is replaced.
    if (char* resolved = ::realpath(target.constData(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    const mode_t newMode = mode ? *mode : existed ? (old.st_mode & 07777) : kNewFileMode;

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    QByteArray temporary = folder + "/." + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) ioFailure(QStringLiteral("Cannot create a file beside"), target, errno);

    auto fail = [&](const QString& what, int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        ioFailure(what, target, error);
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(QStringLiteral("Cannot write"), n < 0 ? errno : ENOSPC);
        done += n;
    }
    if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only root may give the file back to its owner; anyone else keeps it as theirs.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd, newMode) != 0) fail(QStringLiteral("Cannot set the permissions of"), errno);
    if (::fsync(fd) != 0) fail(QStringLiteral("Cannot flush"), errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        ioFailure(QStringLiteral("Cannot write"), target, error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        ioFailure(QStringLiteral("Cannot replace"), target, error);
    }
    // Make the rename itself durable; the data already is, so a failure here loses nothing.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

// Spreads the hash over the high bits too (Fibonacci hashing); the index
// uses the low ones.
quint32 hashOf(QByteArrayView key) { return quint32((quint64(qHash(key)) * 0x9E3779B97F4A7C15ull) >> 32); }
quint64 indexEntry(quint32 hash, size_t position) { return (quint64(hash) << 32) | quint64(position + 1); }

QByteArray checkedName(const QString& text, const char* what) {
    QByteArray bytes = fw::Encoding::ToMacRoman(text);
    if (bytes.size() > kMaxNameBytes) {
        throw fw::OutOfBoundsException(
            QStringLiteral("A %1 of %2 bytes is longer than 255 bytes").arg(QLatin1String(what)).arg(bytes.size()));
    }
    return bytes;
}

}  // namespace

DranulPrefs::DranulPrefs(const fw::FolderItem& file, const QString& version)
    : mVersion(checkedName(version, "section name")), mFile(file) {
    readFromFile(mVersion, false);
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
    try {
        writeToFile();
    } catch (const std::exception& e) {
        qWarning("Could not save %s: %s", qPrintable(mFile.NativePath()), e.what());
    }
}

void DranulPrefs::clearValues() {
    mRecords.clear();
    mBytes.clear();
    mArrays.clear();
    mIndex.assign(64, 0);
}

void DranulPrefs::readFromFile(const QByteArray& section, bool olderStringForm) {
    clearValues();
    // A file that is missing or can't be read holds no values, like an absent
    // section; damage in what was read raises.
    QFile file(mFile.NativePath());
    if (!file.open(QIODevice::ReadOnly)) return;
    const qint64 length = file.size();
    if (length < 4) return;
    try {
        const auto directory = readDirectory(file, length);
        if (!directory) {
            throw fw::UnsupportedFormatException(QStringLiteral("%1 is not a key/value file").arg(file.fileName()));
        }
        for (const DirectoryEntry& entry : *directory) {
            if (!fw::TextEquals(entry.name, section)) continue;
            mBytes = QByteArray(entry.end - entry.start, Qt::Uninitialized);
            readAt(file, entry.start, mBytes.data(), mBytes.size());
            readRecords(olderStringForm);
            break;
        }
    } catch (const fw::UnsupportedFormatException&) {
        clearValues();  // nothing of a section that failed to read survives
        throw;
    } catch (const fw::IOException&) {
        clearValues();
    }
}

// Reads the records held in mBytes, unscrambling keys and strings in place.
void DranulPrefs::readRecords(bool olderStringForm) {
    char* const data = mBytes.data();
    Cursor cursor(data, 0, mBytes.size());
    while (cursor.left() > 0) {
        const qint64 keyLength = cursor.u8();
        const qint64 keyAt = cursor.text(keyLength);
        const quint8 type = cursor.u8();
        Record value;
        switch (type) {
        case kInteger:
            value.kind = Kind::Integer;
            value.payload = quint32(cursor.i32());
            break;
        case kDouble:
        case kDate:
            value.kind = type == kDouble ? Kind::Double : Kind::Date;
            value.payload = cursor.u64();
            break;
        case kString: {
            const qint64 count = olderStringForm ? qint64(cursor.u16()) : qint64(quint32(cursor.i32()));
            value.kind = Kind::String;
            value.payload = (quint64(cursor.text(count)) << 32) | quint64(count);
            break;
        }
        case kBoolean:
            value.kind = Kind::Boolean;
            value.payload = cursor.u8() != 0 ? 1 : 0;
            break;
        case kIntegerArray: {
            // A view of the rest of the section: the array checks its bound against it.
            fw::BinaryStream stream(QByteArray::fromRawData(data + cursor.pos(), cursor.left()));
            PrefsIntArray array;
            array.read(stream);
            cursor.take(stream.Position());
            value.kind = Kind::IntegerArray;
            value.payload = mArrays.size();
            mArrays.push_back(std::move(array));
            break;
        }
        default:
            damaged(QStringLiteral("unknown type code %1").arg(type));
        }
        // A later record of the same key replaces the value; the key keeps its place.
        const QByteArrayView key(data + keyAt, keyLength);
        const quint32 hash = hashOf(key);
        const auto slot = size_t(slotOf(key, hash));
        if (mIndex[slot] != 0) {
            Record& record = mRecords[quint32(mIndex[slot]) - 1];
            record.kind = value.kind;
            record.payload = value.payload;
        } else {
            value.keyAt = quint32(keyAt);
            value.keyLength = quint8(keyLength);
            mIndex[slot] = indexEntry(hash, mRecords.size());
            mRecords.push_back(value);
            growIndex();
        }
        fw::Yield();
    }
}

QByteArrayView DranulPrefs::keyOf(const Record& record) const {
    return QByteArrayView(mBytes.constData() + record.keyAt, record.keyLength);
}

QByteArray DranulPrefs::stringOf(const Record& record) const {
    return QByteArray(mBytes.constData() + (record.payload >> 32), qsizetype(record.payload & 0xFFFFFFFFu));
}

// The slot that holds `key`, or the free slot where it belongs. Each slot
// keeps the key's hash, so a probe rarely has to look at a record.
qsizetype DranulPrefs::slotOf(QByteArrayView key, quint32 hash) const {
    const size_t mask = mIndex.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 entry = mIndex[slot];
        if (entry == 0) return qsizetype(slot);
        if (quint32(entry >> 32) == hash && keyOf(mRecords[quint32(entry) - 1]) == key) return qsizetype(slot);
    }
}

// Keeps the index at most half full, so probes stay short.
void DranulPrefs::growIndex() {
    if (mRecords.size() * 2 <= mIndex.size()) return;
    std::vector<quint64> bigger(mIndex.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (const quint64 entry : mIndex) {
        if (entry == 0) continue;
        size_t slot = quint32(entry >> 32) & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = entry;
    }
    mIndex = std::move(bigger);
}

DranulPrefs::Record& DranulPrefs::recordFor(QByteArrayView key) {
    const quint32 hash = hashOf(key);
    const auto slot = size_t(slotOf(key, hash));
    if (mIndex[slot] != 0) return mRecords[quint32(mIndex[slot]) - 1];
    Record record;
    record.keyAt = appendBytes(key);
    record.keyLength = quint8(key.size());
    mIndex[slot] = indexEntry(hash, mRecords.size());
    mRecords.push_back(record);
    growIndex();
    return mRecords.back();
}

quint32 DranulPrefs::appendBytes(QByteArrayView bytes) {
    // Offsets are 32 bits wide; a file can't hold more than 2 GiB anyway.
    if (mBytes.size() + bytes.size() > qsizetype(UINT_MAX)) {
        throw fw::OutOfBoundsException(QStringLiteral("Too many bytes for one key/value file"));
    }
    const auto at = quint32(mBytes.size());
    mBytes.append(bytes);
    return at;
}

const DranulPrefs::Record* DranulPrefs::find(const QString& key) const {
    if (mRecords.empty()) return nullptr;
    // Callers look up ASCII keys, hundreds of thousands of them per catalog:
    // those are converted without a heap allocation.
    std::array<char, kMaxNameBytes> ascii;
    QByteArray converted;
    QByteArrayView bytes;
    if (key.size() <= kMaxNameBytes &&
        std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        std::transform(key.cbegin(), key.cend(), ascii.begin(), [](QChar c) { return char(c.unicode()); });
        bytes = QByteArrayView(ascii.data(), key.size());
    } else {
        converted = fw::Encoding::ToMacRoman(key);
        bytes = converted;
    }
    const quint64 entry = mIndex[size_t(slotOf(bytes, hashOf(bytes)))];
    return entry == 0 ? nullptr : &mRecords[quint32(entry) - 1];
}

qint32 DranulPrefs::getIntValue(const QString& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Integer ? qint32(quint32(r->payload)) : 0;
}

QByteArray DranulPrefs::getStrValue(const QString& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::String ? stringOf(*r) : QByteArray();
}

bool DranulPrefs::getBoolValue(const QString& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Boolean && r->payload != 0;
}

double DranulPrefs::getDblValue(const QString& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Double ? doubleOf(r->payload) : 0.0;
}

fw::Date DranulPrefs::getDateValue(const QString& key) const {
    const Record* r = find(key);
    return r && r->kind == Kind::Date ? fw::Date(doubleOf(r->payload)) : fw::Date();
}

void DranulPrefs::set(const QString& key, Kind kind, quint64 payload) {
    Record& r = recordFor(checkedName(key, "key"));
    r.kind = kind;
    r.payload = payload;
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, qint32 value) { set(key, Kind::Integer, quint32(value)); }
void DranulPrefs::setValue(const QString& key, double value) { set(key, Kind::Double, bitsOf(value)); }
void DranulPrefs::setValue(const QString& key, const fw::Date& value) { set(key, Kind::Date, bitsOf(value.TotalSeconds())); }
void DranulPrefs::setValue(const QString& key, bool value) { set(key, Kind::Boolean, value ? 1 : 0); }

void DranulPrefs::setValue(const QString& key, const PrefsIntArray& value) {
    mArrays.push_back(value);
    set(key, Kind::IntegerArray, mArrays.size() - 1);
}

void DranulPrefs::setValue(const QString& key, const QString& text) { setString(key, fw::Encoding::ToMacRoman(text)); }

void DranulPrefs::setValue(const QString& key, const QByteArray& bytes) { setString(key, bytes); }

// A replaced string's old bytes (or a refused key's) stay unused in mBytes
// until removeAllValues; callers set each key once per save.
void DranulPrefs::setString(const QString& key, QByteArrayView bytes) {
    const quint32 at = appendBytes(bytes);
    set(key, Kind::String, (quint64(at) << 32) | quint64(bytes.size()));
}

void DranulPrefs::removeAllValues() {
    clearValues();
    mChanged = true;
}

void DranulPrefs::writeToFile() {
    const QByteArray newFile = buildFile();
    // A locked file can't be replaced; it stays unlocked afterwards.
    if (mFile.Locked() && !mFile.SetLocked(false)) {
        throw fw::IOException(QStringLiteral("Cannot unlock %1: %2")
                                  .arg(mFile.NativePath(), QString::fromLocal8Bit(std::strerror(mFile.LastErrorCode()))),
                              mFile.LastErrorCode());
    }
    replaceFile(mFile.NativePath(), newFile, mFileMode);
    mChanged = false;
}

// The new file: the other sections byte for byte and in their order (those
// without bytes, and every old copy of this one, drop out), this section's
// records, then the directory.
QByteArray DranulPrefs::buildFile() const {
    QFile old(mFile.NativePath());
    std::vector<DirectoryEntry> others;
    if (mFile.Exists()) {
        // Other sections are carried over, so a file that can't be read can't be replaced.
        if (!old.open(QIODevice::ReadOnly)) {
            throw fw::IOException(QStringLiteral("Cannot read %1: %2").arg(old.fileName(), old.errorString()));
        }
        if (auto entries = readDirectory(old, old.size())) {
            for (DirectoryEntry& entry : *entries) {
                if (!fw::TextEquals(entry.name, mVersion) && entry.end > entry.start) others.push_back(std::move(entry));
            }
        }
    }

    qint64 othersSize = 0;
    for (const DirectoryEntry& entry : others) othersSize += entry.end - entry.start;
    qint64 recordsSize = 0;
    for (const Record& r : mRecords) {
        recordsSize += 2 + r.keyLength;
        switch (r.kind) {
        case Kind::Integer: recordsSize += 4; break;
        case Kind::Double:
        case Kind::Date: recordsSize += 8; break;
        case Kind::String: recordsSize += 4 + qint64(r.payload & 0xFFFFFFFFu); break;
        case Kind::Boolean: recordsSize += 1; break;
        case Kind::IntegerArray: recordsSize += 4 + 4 * qint64(mArrays[r.payload].arr.size()); break;
        }
    }
    const qint64 end = othersSize + recordsSize;
    if (end > INT_MAX) throw fw::IOException(QStringLiteral("%1 bytes are too many for one key/value file").arg(end));
    // No records and no other section: a directory would end at offset 0,
    // which no reader accepts. An empty file reads back as the empty store it is.
    if (end == 0) return {};
    const bool listCurrent = recordsSize > 0;
    qint64 directorySize = listCurrent ? 5 + mVersion.size() : 0;
    for (const DirectoryEntry& entry : others) directorySize += 5 + entry.name.size();

    QByteArray out(end + directorySize, Qt::Uninitialized);
    Writer w(out.data());
    for (const DirectoryEntry& entry : others) readAt(old, entry.start, w.take(entry.end - entry.start), entry.end - entry.start);
    old.close();

    for (const Record& r : mRecords) {
        w.name(keyOf(r));
        switch (r.kind) {
        case Kind::Integer: w.u8(kInteger); w.i32(qint32(quint32(r.payload))); break;
        case Kind::Double: w.u8(kDouble); w.u64(r.payload); break;
        case Kind::Date: w.u8(kDate); w.u64(r.payload); break;
        case Kind::String: {
            const QByteArrayView bytes(mBytes.constData() + (r.payload >> 32), qsizetype(r.payload & 0xFFFFFFFFu));
            w.u8(kString);
            w.i32(qint32(quint32(bytes.size())));
            w.scrambled(bytes);
            break;
        }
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

    qint64 sectionEnd = 0;
    for (const DirectoryEntry& entry : others) {
        sectionEnd += entry.end - entry.start;
        w.name(entry.name);
        w.i32(qint32(sectionEnd));
        fw::Yield();
    }
    if (listCurrent) {
        w.name(mVersion);
        w.i32(qint32(end));
    }
    return out;
}
