#include "model/DranulPrefsFile.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Thread.h"
#include "framework/core/Yield.h"
#include "platform/StoredFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// every byte swapped; the same routine undoes it. Inside a cooperative thread
// the others get their turn after every byte, as long strings would otherwise
// hold them up. On the event loop a yield does nothing, and code there never
// turns into a thread, so the bytes are swapped eight at a time.
// `in` and `out` may be the same.
void scrambleKey(const char* in, qsizetype n, char* out, bool yields) {
    qsizetype i = 0;
    if (!yields) {
        for (; i + 8 <= n; i += 8) {
            quint64 w;
            std::memcpy(&w, in + i, 8);
            w = ((w & 0x0F0F0F0F0F0F0F0Full) << 4) | ((w >> 4) & 0x0F0F0F0F0F0F0F0Full);
            std::memcpy(out + i, &w, 8);
        }
    }
    for (; i < n; ++i) {
        out[i] = kSwapped[static_cast<unsigned char>(in[i])];
        if (yields) fw::Yield();
    }
}

bool inThread() { return fw::Thread::Current() != nullptr; }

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

void readAt(const ReadFile& file, qint64 at, char* into, qint64 n) {
    for (qint64 done = 0; done < n;) {
        const ssize_t r = ::pread(file.descriptor(), into + done, size_t(n - done), off_t(at + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) ioFailure(QStringLiteral("Cannot read"), QFile::encodeName(file.path()), r < 0 ? errno : EIO);
        done += r;
    }
}

// The walk only ever moves forward, so it ends.
std::optional<std::vector<DirectoryEntry>> readDirectory(const ReadFile& file, qint64 length) {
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

void Writer::put(const char* data, qint64 n) {
    for (qint64 done = 0; done < n;) {
        const ssize_t w = ::write(mFd, data + done, size_t(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ioFailure(QStringLiteral("Cannot write"), mPath, w < 0 ? errno : ENOSPC);
        done += w;
    }
    mWritten += n;
}

void replaceFile(const QString& path, std::optional<mode_t> mode, const std::function<void(Writer&)>& content) {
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
    if (const int error = replacement.Commit()) ioFailure(QStringLiteral("Cannot replace"), target, error);
}

}  // namespace prefsfile
