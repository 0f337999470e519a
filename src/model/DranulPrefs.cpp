#include "model/DranulPrefs.h"

#include "framework/core/BinaryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/core/Yield.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <variant>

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
// hold them up.
void scrambleKey(const char* in, qsizetype n, char* out) {
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = kSwapped[static_cast<unsigned char>(in[i])];
        fw::Yield();
    }
}

QByteArray scrambleKey(const char* in, qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    scrambleKey(in, n, out.data());
    return out;
}

[[noreturn]] void damaged(const QString& what) {
    throw fw::UnsupportedFormatException(QStringLiteral("Damaged key/value file: %1").arg(what));
}

// Reads big-endian fields from [pos, end) of a block held in memory; any field
// that would run past `end` is a damaged file.
class Cursor {
public:
    Cursor(const QByteArray& bytes, qint64 pos, qint64 end)
        : mData(bytes.constData()), mPos(pos), mEnd(end) {}

    qint64 pos() const { return mPos; }
    qint64 left() const { return mEnd - mPos; }

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2)); }
    qint32 i32() { return qFromBigEndian<qint32>(take(4)); }
    double f64() {
        const quint64 bits = qFromBigEndian<quint64>(take(8));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // `n` bytes, unscrambled.
    QByteArray text(qint64 n) {
        const char* p = take(n);
        return scrambleKey(p, qsizetype(n));
    }
    const char* take(qint64 n) {
        if (n < 0 || n > left()) damaged(QStringLiteral("a field of %1 bytes runs past its end").arg(n));
        const char* p = mData + mPos;
        mPos += n;
        return p;
    }

private:
    const char* mData;
    qint64 mPos;
    qint64 mEnd;
};

void appendUInt8(QByteArray& out, quint8 v) { out.append(char(v)); }

void appendInt32(QByteArray& out, qint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void appendDouble(QByteArray& out, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    char b[8];
    qToBigEndian(bits, b);
    out.append(b, 8);
}

void appendScrambled(QByteArray& out, const QByteArray& bytes) {
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    scrambleKey(bytes.constData(), bytes.size(), out.data() + at);
}

// A name or key: its length byte, then its bytes scrambled.
void appendName(QByteArray& out, const QByteArray& name) {
    appendUInt8(out, quint8(name.size()));
    appendScrambled(out, name);
}

struct DirectoryEntry {
    QByteArray name;  // unscrambled
    qint64 start = 0;
    qint64 end = 0;
};

// The directory of a whole file. Empty when the file's last four bytes don't
// point at a directory (too short a file, or an offset outside 3 .. length-5).
// Raises when an entry runs past the file or a section end lies outside the
// sections; the walk only ever moves forward, so it always ends.
std::optional<std::vector<DirectoryEntry>> readDirectory(const QByteArray& file) {
    const qint64 length = file.size();
    if (length < 8) return std::nullopt;
    const qint64 directoryStart = qFromBigEndian<qint32>(file.constData() + length - 4);
    if (directoryStart < 3 || directoryStart > length - 5) return std::nullopt;

    std::vector<DirectoryEntry> entries;
    Cursor cursor(file, directoryStart, length);
    qint64 start = 0;
    while (cursor.left() > 0) {
        DirectoryEntry entry;
        entry.name = cursor.text(cursor.u8());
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

// The whole file, or nothing when it doesn't exist or can't be read.
std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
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

void DranulPrefs::readFromFile(const QByteArray& section, bool olderStringForm) {
    mRecords.clear();
    mIndex.clear();

    // A file that is missing or can't be read holds no values, like an absent
    // section. Damage in what was read is another matter: it raises.
    const std::optional<QByteArray> file = readWholeFile(mFile.NativePath());
    if (!file || file->size() < 4) return;
    const auto directory = readDirectory(*file);
    if (!directory) {
        throw fw::UnsupportedFormatException(
            QStringLiteral("%1 is not a key/value file").arg(mFile.NativePath()));
    }
    const DirectoryEntry* wanted = nullptr;
    for (const DirectoryEntry& entry : *directory) {
        if (fw::TextEquals(entry.name, section)) {
            wanted = &entry;
            break;
        }
    }
    if (!wanted) return;

    try {
        Cursor cursor(*file, wanted->start, wanted->end);
        while (cursor.left() > 0) {
            QByteArray key = cursor.text(cursor.u8());
            const quint8 type = cursor.u8();
            switch (type) {
            case kInteger:
                store(std::move(key), cursor.i32());
                break;
            case kDouble:
                store(std::move(key), cursor.f64());
                break;
            case kDate:
                store(std::move(key), fw::Date(cursor.f64()));
                break;
            case kString: {
                const qint64 count = olderStringForm ? qint64(cursor.u16()) : qint64(quint32(cursor.i32()));
                store(std::move(key), cursor.text(count));
                break;
            }
            case kBoolean:
                store(std::move(key), cursor.u8() != 0);
                break;
            case kIntegerArray: {
                // A view of the rest of the section: the array checks its bound against it.
                fw::BinaryStream stream(QByteArray::fromRawData(file->constData() + cursor.pos(), cursor.left()));
                PrefsIntArray array;
                array.read(stream);
                cursor.take(stream.Position());
                store(std::move(key), std::move(array));
                break;
            }
            default:
                damaged(QStringLiteral("unknown type code %1").arg(type));
            }
            fw::Yield();
        }
    } catch (...) {
        // Nothing of a section that failed to read survives.
        mRecords.clear();
        mIndex.clear();
        throw;
    }
}

void DranulPrefs::store(QByteArray key, PrefsValue value) {
    const auto it = mIndex.constFind(key);
    if (it != mIndex.cend()) {
        mRecords[size_t(*it)].value = std::move(value);
        return;
    }
    mIndex.insert(key, qsizetype(mRecords.size()));
    mRecords.push_back(Record{std::move(key), std::move(value)});
}

const PrefsValue* DranulPrefs::find(const QString& key) const {
    const auto it = mIndex.constFind(fw::Encoding::ToMacRoman(key));
    return it == mIndex.cend() ? nullptr : &mRecords[size_t(*it)].value;
}

namespace {
template <typename T>
T valueOr(const PrefsValue* value, T fallback) {
    if (value) {
        if (const T* v = std::get_if<T>(value)) return *v;
    }
    return fallback;
}
}  // namespace

qint32 DranulPrefs::getIntValue(const QString& key) const { return valueOr<qint32>(find(key), 0); }
QByteArray DranulPrefs::getStrValue(const QString& key) const { return valueOr<QByteArray>(find(key), {}); }
bool DranulPrefs::getBoolValue(const QString& key) const { return valueOr<bool>(find(key), false); }
double DranulPrefs::getDblValue(const QString& key) const { return valueOr<double>(find(key), 0.0); }

fw::Date DranulPrefs::getDateValue(const QString& key) const { return valueOr<fw::Date>(find(key), fw::Date()); }

void DranulPrefs::setValue(const QString& key, qint32 value) {
    store(checkedName(key, "key"), value);
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, double value) {
    store(checkedName(key, "key"), value);
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, const fw::Date& value) {
    store(checkedName(key, "key"), value);
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, bool value) {
    store(checkedName(key, "key"), value);
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, const PrefsIntArray& value) {
    store(checkedName(key, "key"), value);
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, const QString& text) {
    store(checkedName(key, "key"), fw::Encoding::ToMacRoman(text));
    mChanged = true;
}

void DranulPrefs::setValue(const QString& key, const QByteArray& bytes) {
    store(checkedName(key, "key"), bytes);
    mChanged = true;
}

void DranulPrefs::removeAllValues() {
    mRecords.clear();
    mIndex.clear();
    mChanged = true;
}

QByteArray DranulPrefs::buildFile(const QByteArray& oldFile) const {
    QByteArray out;
    std::vector<std::pair<QByteArray, qint64>> directory;  // name, end

    // The other sections keep their bytes and their order; a section that
    // holds no bytes, and every earlier copy of this one, drop out.
    if (const auto entries = readDirectory(oldFile)) {
        for (const DirectoryEntry& entry : *entries) {
            if (fw::TextEquals(entry.name, mVersion) || entry.end == entry.start) continue;
            out.append(oldFile.constData() + entry.start, qsizetype(entry.end - entry.start));
            directory.emplace_back(entry.name, out.size());
        }
    }
    const qint64 othersEnd = out.size();

    for (const Record& record : mRecords) {
        appendName(out, record.key);
        std::visit(
            [&out](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, qint32>) {
                    appendUInt8(out, kInteger);
                    appendInt32(out, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    appendUInt8(out, kDouble);
                    appendDouble(out, v);
                } else if constexpr (std::is_same_v<T, fw::Date>) {
                    appendUInt8(out, kDate);
                    appendDouble(out, v.TotalSeconds());
                } else if constexpr (std::is_same_v<T, QByteArray>) {
                    appendUInt8(out, kString);
                    appendInt32(out, qint32(quint32(v.size())));
                    appendScrambled(out, v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    appendUInt8(out, kBoolean);
                    appendUInt8(out, v ? 1 : 0);
                } else {
                    static_assert(std::is_same_v<T, PrefsIntArray>);
                    appendUInt8(out, kIntegerArray);
                    fw::BinaryStream stream;
                    v.write(stream);
                    out.append(stream.Data());
                }
            },
            record.value);
        fw::Yield();
    }
    const qint64 end = out.size();
    if (end > INT_MAX) {
        throw fw::IOException(QStringLiteral("%1 bytes are too many for one key/value file").arg(end));
    }

    if (end != othersEnd) {
        directory.emplace_back(mVersion, end);
    } else if (directory.empty()) {
        // No records and no other section: a directory here would end at
        // offset 0, which no reader accepts. An empty file reads back as the
        // empty store it is.
        return out;
    }
    for (const auto& [name, sectionEnd] : directory) {
        appendName(out, name);
        appendInt32(out, qint32(sectionEnd));
        fw::Yield();
    }
    return out;
}

void DranulPrefs::writeToFile() {
    const QString path = mFile.NativePath();
    QByteArray oldFile;
    if (mFile.Exists()) {
        // Other sections are carried over, so a file that can't be read can't be replaced.
        std::optional<QByteArray> bytes = readWholeFile(path);
        if (!bytes) throw fw::IOException(QStringLiteral("Cannot read %1").arg(path));
        oldFile = std::move(*bytes);
    }
    const QByteArray newFile = buildFile(oldFile);

    // A locked file can't be replaced; it stays unlocked afterwards.
    if (mFile.Locked() && !mFile.SetLocked(false)) {
        throw fw::IOException(QStringLiteral("Cannot unlock %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(mFile.LastErrorCode()))),
                              mFile.LastErrorCode());
    }
    replaceFile(path, newFile, mFileMode);
    mChanged = false;
}
