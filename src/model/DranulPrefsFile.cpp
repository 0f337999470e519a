#include "model/DranulPrefsFile.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Yield.h"
#include "platform/StoredFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace prefsfile {

namespace {
constexpr mode_t kNewFileMode = 0600;

constexpr std::array<char, 256> makeSwapTable() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[size_t(b)] = char(((b << 4) | (b >> 4)) & 0xFF);
    return table;
}
constexpr std::array<char, 256> kSwapped = makeSwapTable();
}  // namespace

// Keys, section names and string values are stored with the two halves of
// every byte swapped; the same routine undoes it. A value is at most a few
// kilobytes, swapped in well under the time slice of a cooperative thread,
// so the readers and writers yield per record rather than per byte.
// `in` and `out` may be the same.
void scrambleKey(const char* in, qsizetype n, char* out) {
    // Sixteen bytes at a time where the compiler has vectors of them.
    using Block = unsigned char __attribute__((vector_size(16)));
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        Block b;
        std::memcpy(&b, in + i, 16);
        b = (b << 4) | (b >> 4);
        std::memcpy(out + i, &b, 16);
    }
    if (i + 8 <= n) {
        quint64 w;
        std::memcpy(&w, in + i, 8);
        w = ((w & 0x0F0F0F0F0F0F0F0Full) << 4) | ((w >> 4) & 0x0F0F0F0F0F0F0F0Full);
        std::memcpy(out + i, &w, 8);
        i += 8;
    }
    for (; i < n; ++i) out[i] = kSwapped[static_cast<unsigned char>(in[i])];
}
[[noreturn]] void damaged(const QString& what) {
    throw fw::UnsupportedFormatException(QStringLiteral("Damaged key/value file: %1").arg(what));
}

[[noreturn]] void fieldPastEnd(qint64 n) { damaged(QStringLiteral("a field of %1 bytes runs past its end").arg(n)); }

ReadFile::~ReadFile() {
    if (mFd >= 0) ::close(mFd);
}

int ReadFile::open(const QString& path) {
    mPath = path;
    int error = 0;
    struct stat info {};
    mFd = plat::StoredFile::OpenRegular(QFile::encodeName(path), error, &info);
    mSize = mFd >= 0 ? qint64(info.st_size) : 0;
    mDevice = info.st_dev;
    mInode = info.st_ino;
    return error;
}

void ReadFile::openOrRaise(const QString& path) {
    const int error = open(path);
    if (isNotAFile(error)) notAFile(path);
    if (error != 0) ioFailure(QStringLiteral("Cannot read"), QFile::encodeName(path), error);
}

[[noreturn]] void notAFile(const QString& path) {
    throw fw::UnsupportedFormatException(QStringLiteral("%1 is not a file").arg(path));
}

[[noreturn]] void notAFileToWrite(const QByteArray& path, int error) {
    throw fw::IOException(QStringLiteral("%1 is not a file, so it is not written over").arg(QFile::decodeName(path)),
                          error);
}

namespace {
// 0 once `n` bytes at `at` are read, else the error (EIO for a file that ends before them).
int readWhole(const ReadFile& file, qint64 at, char* into, qint64 n) {
    for (qint64 done = 0; done < n;) {
        const ssize_t r = ::pread(file.descriptor(), into + done, size_t(n - done), off_t(at + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r < 0 ? errno : EIO;
        done += r;
    }
    return 0;
}
}  // namespace

void readAt(const ReadFile& file, qint64 at, char* into, qint64 n) {
    if (const int error = readWhole(file, at, into, n)) {
        ioFailure(QStringLiteral("Cannot read"), QFile::encodeName(file.path()), error);
    }
}

bool tryReadAt(const ReadFile& file, qint64 at, char* into, qint64 n) {
    return file.descriptor() >= 0 && readWhole(file, at, into, n) == 0;
}

bool StoredReader::read(const ReadFile& file, qint64 at, char* into, qint64 n) {
    // The pictures of a hundred items or so, and the records between them.
    constexpr qint64 kStretch = 256 * 1024;
    if (&file != mFile || at < mStart || at + n > mStart + mLength) {
        if (n >= kStretch) return tryReadAt(file, at, into, n);
        mFile = &file;
        mStart = at;
        mLength = 0;
        mStretch.resize(size_t(kStretch));
        const qint64 wanted = std::max(n, std::min(kStretch, file.size() - at));
        for (qint64 done = 0; done < wanted;) {
            const ssize_t r = ::pread(file.descriptor(), mStretch.data() + done, size_t(wanted - done), off_t(at + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            done += r;
            mLength = done;
        }
        if (n > mLength) return false;
    }
    std::memcpy(into, mStretch.data() + (at - mStart), size_t(n));
    return true;
}

// A catalog's records lie between pictures of a few kilobytes that the reader
// leaves in the file: a window about the size of the records of one item
// reads those and little of the pictures, in one call per stretch of records.
constexpr qint64 kWindowBytes = 2048;

void SectionReader::fill(qint64 n) {
    const qint64 length = std::min(std::max(n, kWindowBytes), left());
    if (qint64(mWindow.size()) < length) mWindow.resize(size_t(length));
    readAt(mFile, mPos, mWindow.data(), length);
    mWindowStart = mPos;
    mWindowLength = length;
}

// The walk only ever moves forward, so it ends.
std::optional<std::vector<DirectoryEntry>> readDirectory(const ReadFile& file, qint64 length) {
    if (length < 8) return std::nullopt;
    char last[4];
    readAt(file, length - 4, last, 4);
    const qint64 directoryStart = qFromBigEndian<qint32>(last);
    if (directoryStart < 3 || directoryStart > length - 5) return std::nullopt;

    SectionReader reader(file, directoryStart, length);
    std::vector<DirectoryEntry> entries;
    qint64 start = 0;
    while (reader.left() > 0) {
        DirectoryEntry entry;
        const qint64 nameLength = reader.u8();
        entry.name = QByteArray(nameLength, Qt::Uninitialized);
        scrambleKey(reader.take(nameLength), nameLength, entry.name.data());
        entry.start = start;
        entry.end = reader.i32();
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

void Writer::put(const char* data, qint64 n) {
    for (qint64 done = 0; done < n;) {
        const ssize_t w = ::write(mFd, data + done, size_t(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ioFailure(QStringLiteral("Cannot write"), mPath, w < 0 ? errno : ENOSPC);
        done += w;
    }
    mWritten += n;
    // The disk takes what is written while the rest is being made, so the
    // flush at the end waits only for the last stretch. This only starts the
    // writing: what is durable is still decided by that one flush.
    constexpr qint64 kStretch = 2 * 1024 * 1024;
    if (mWritten - mStarted >= kStretch) {
        ::sync_file_range(mFd, mStarted, mWritten - mStarted, SYNC_FILE_RANGE_WRITE);
        mStarted = mWritten;
    }
}

std::shared_ptr<const ReadFile> replaceFile(const QString& path, std::optional<mode_t> mode,
                                            const std::function<void(Writer&)>& content, bool reopen) {
    const QByteArray target = QFile::encodeName(path);
    plat::StoredFile::Replacement replacement(target, {.newFile = kNewFileMode, .always = mode});
    if (const int error = replacement.Error()) {
        // A link is refused as what is no file is: the file it names stays as it is.
        if (error == ELOOP || isNotAFile(error)) notAFileToWrite(target, error);
        ioFailure(QStringLiteral("Cannot create a file beside"), target, error);
    }
    // An exception of `content` drops the replacement, and with it the new file.
    Writer writer(replacement.Descriptor(), target);
    content(writer);
    writer.flush();
    std::shared_ptr<ReadFile> written;
    if (reopen) {
        // Opened by its own name, not shared with the descriptor written
        // through: that one holds the lock that marks a save in progress.
        written = std::make_shared<ReadFile>();
        struct stat made {};
        if (written->open(QFile::decodeName(replacement.TemporaryPath())) != 0 ||
            ::fstat(replacement.Descriptor(), &made) != 0 || !written->sameFileAs(made)) {
            written.reset();
        }
    }
    if (const int error = replacement.Commit()) ioFailure(QStringLiteral("Cannot replace"), target, error);
    return written;
}

}  // namespace prefsfile
