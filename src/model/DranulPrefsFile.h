#pragma once

// The byte level of the key/value file behind DranulPrefs: the scrambling of
// texts, a checked reader of fields in memory, the directory of sections, and
// the writing of a new file beside the old one.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

namespace prefsfile {

enum TypeCode : quint8 {
    kInteger = 2,
    kDouble = 5,
    kDate = 7,
    kString = 8,
    kBoolean = 11,
    kIntegerArray = 20,
};

// Swaps the two halves of every byte of `in` into `out` (which may be `in`),
// with a yield after every byte when `yields`.
void scrambleKey(const char* in, qsizetype n, char* out, bool yields);
// Whether the code runs in a cooperative thread, where a yield may switch.
bool inThread();
[[noreturn]] void damaged(const QString& what);
// damaged() for a field of `n` bytes that runs past the end of its block.
[[noreturn]] void fieldPastEnd(qint64 n);
[[noreturn]] void ioFailure(const QString& what, const QByteArray& path, int error);

// Walks big-endian fields through [pos, end) of a block in memory; a field
// that would run past `end` means a damaged file.
class Cursor {
public:
    Cursor(char* data, qint64 pos, qint64 end) : mData(data), mPos(pos), mEnd(end), mYields(inThread()) {}

    qint64 pos() const { return mPos; }
    qint64 left() const { return mEnd - mPos; }

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2)); }
    qint32 i32() { return qFromBigEndian<qint32>(take(4)); }
    quint64 u64() { return qFromBigEndian<quint64>(take(8)); }
    // Unscrambles `n` bytes where they lie and returns their offset.
    qint64 text(qint64 n) {
        char* p = take(n);
        scrambleKey(p, qsizetype(n), p, mYields);
        return p - mData;
    }
    char* take(qint64 n) {
        if (n < 0 || n > left()) fieldPastEnd(n);
        char* p = mData + mPos;
        mPos += n;
        return p;
    }

private:
    char* mData;
    qint64 mPos;
    qint64 mEnd;
    bool mYields;
};

struct DirectoryEntry {
    QByteArray name;  // unscrambled
    qint64 start = 0;
    qint64 end = 0;
};

// A regular file open for reading. Nothing else is ever opened, so nothing
// waits: a FIFO, a device or a folder is refused before it is opened.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // 0, or ENOENT, EISDIR, EINVAL (no regular file) or the error of the open.
    int open(const QString& path);
    // Opens `path` or raises: fw::UnsupportedFormatException for something that
    // is no regular file, fw::IOException when it can't be opened.
    void openOrRaise(const QString& path);

    const QString& path() const { return mPath; }
    qint64 size() const { return mSize; }
    int descriptor() const { return mFd; }

private:
    int mFd = -1;
    qint64 mSize = 0;
    QString mPath;
};

// Raise for something at `path` that is no regular file: reading it finds a
// damaged file (fw::UnsupportedFormatException), writing can't replace it
// (fw::IOException with `error`).
[[noreturn]] void notAFile(const QString& path);
[[noreturn]] void notAFileToWrite(const QByteArray& path, int error);
// Whether ReadFile::open refused `path` as no regular file.
inline bool isNotAFile(int error) { return error == EISDIR || error == EINVAL; }

// Reads exactly `n` bytes at `at`, or raises.
void readAt(const ReadFile& file, qint64 at, char* into, qint64 n);
// The directory of a file of `length` bytes. Nothing when its last four bytes
// don't point at a directory (too short a file, or an offset outside
// 3 .. length-5). Raises when an entry runs past the file or a section end
// lies outside the sections.
std::optional<std::vector<DirectoryEntry>> readDirectory(const ReadFile& file, qint64 length);

// Hands bytes to a file through a buffer small enough to stay in the cache,
// rather than building a copy of the whole file first.
class Writer {
public:
    Writer(int fd, const QByteArray& path) : mFd(fd), mPath(path), mBuffer(kChunk), mYields(inThread()) {}

    qint64 written() const { return mWritten + mUsed; }
    char* take(qint64 n) {
        if (mUsed + n > qint64(mBuffer.size())) {
            flush();
            if (n > qint64(mBuffer.size())) mBuffer.resize(size_t(n));
        }
        char* p = mBuffer.data() + mUsed;
        mUsed += n;
        return p;
    }
    void bytes(QByteArrayView bytes) {
        flush();
        put(bytes.data(), bytes.size());
    }
    void u8(quint8 v) { *take(1) = char(v); }
    void i32(qint32 v) { qToBigEndian(v, take(4)); }
    void u64(quint64 v) { qToBigEndian(v, take(8)); }
    void scrambled(QByteArrayView bytes) { scrambleKey(bytes.data(), bytes.size(), take(bytes.size()), mYields); }
    void name(QByteArrayView bytes) {
        u8(quint8(bytes.size()));
        scrambled(bytes);
    }
    void flush() {
        put(mBuffer.data(), mUsed);
        mUsed = 0;
    }

private:
    static constexpr size_t kChunk = 128 * 1024;

    void put(const char* data, qint64 n);

    int mFd;
    QByteArray mPath;
    std::vector<char> mBuffer;
    qint64 mUsed = 0;
    qint64 mWritten = 0;
    bool mYields;
};

// Has `content` write a new file beside `path` and renames it over `path`, so
// a crash, a full disk or any failure on the way leaves the old file whole.
// What killed writes of `path` left beside it goes first. Something at `path`
// that is no regular file (a symbolic link, a FIFO, a device) is never written
// over, nor written through. The file gets `mode` when given; otherwise it
// keeps its own, and a new one is private (0600).
void replaceFile(const QString& path, std::optional<mode_t> mode, const std::function<void(Writer&)>& content);

}  // namespace prefsfile
