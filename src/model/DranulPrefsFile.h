#pragma once

// The byte level of the key/value file behind DranulPrefs: the scrambling of
// texts, a checked reader of fields in memory, the directory of sections, and
// the writing of a new file beside the old one.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <functional>
#include <memory>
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
// a block of bytes at a time. It yields nothing: callers yield per record.
void scrambleKey(const char* in, qsizetype n, char* out);
[[noreturn]] void damaged(const QString& what);
// damaged() for a field of `n` bytes that runs past the end of its block.
[[noreturn]] void fieldPastEnd(qint64 n);
[[noreturn]] void ioFailure(const QString& what, const QByteArray& path, int error);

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
    // Whether it is the file `info` describes.
    bool sameFileAs(const struct stat& info) const { return mFd >= 0 && info.st_dev == mDevice && info.st_ino == mInode; }

private:
    int mFd = -1;
    qint64 mSize = 0;
    dev_t mDevice = 0;
    ino_t mInode = 0;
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
// The same without raising: false when the file no longer holds them all.
bool tryReadAt(const ReadFile& file, qint64 at, char* into, qint64 n);

// Reads the values a write copies from the files they are stored in, a
// stretch at a time: values copied in the order they lie (a catalog saved
// again) take one read per stretch instead of one each.
class StoredReader {
public:
    // Copies the `n` bytes at `at` of `file` into `into`; false when the file
    // no longer holds them all.
    bool read(const ReadFile& file, qint64 at, char* into, qint64 n);

private:
    const ReadFile* mFile = nullptr;
    std::vector<char> mStretch;
    qint64 mStart = 0;
    qint64 mLength = 0;
};

// Walks big-endian fields of the section [start, end) of a file, reading it
// through a small window instead of whole: what the caller skips (a long
// value it leaves in the file) is read only as far as the window reached.
// A field that would run past `end` means a damaged file.
class SectionReader {
public:
    SectionReader(const ReadFile& file, qint64 start, qint64 end) : mFile(file), mPos(start), mEnd(end) {}

    qint64 pos() const { return mPos; }
    qint64 left() const { return mEnd - mPos; }

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2)); }
    qint32 i32() { return qFromBigEndian<qint32>(take(4)); }
    quint64 u64() { return qFromBigEndian<quint64>(take(8)); }
    // The next `n` bytes, valid until the next call.
    const char* take(qint64 n) {
        const char* p = peek(n);
        mPos += n;
        return p;
    }
    // The next `n` bytes without moving past them.
    const char* peek(qint64 n) {
        if (n < 0 || n > left()) fieldPastEnd(n);
        if (mPos < mWindowStart || mPos + n > mWindowStart + mWindowLength) fill(n);
        return mWindow.data() + (mPos - mWindowStart);
    }
    void skip(qint64 n) {
        if (n < 0 || n > left()) fieldPastEnd(n);
        mPos += n;
    }

private:
    void fill(qint64 n);

    const ReadFile& mFile;
    qint64 mPos;
    qint64 mEnd;
    std::vector<char> mWindow;
    qint64 mWindowStart = 0;
    qint64 mWindowLength = 0;
};
// The directory of a file of `length` bytes. Nothing when its last four bytes
// don't point at a directory (too short a file, or an offset outside
// 3 .. length-5). Raises when an entry runs past the file or a section end
// lies outside the sections.
std::optional<std::vector<DirectoryEntry>> readDirectory(const ReadFile& file, qint64 length);

// Hands bytes to a file through a buffer small enough to stay in the cache,
// rather than building a copy of the whole file first.
class Writer {
public:
    Writer(int fd, const QByteArray& path) : mFd(fd), mPath(path), mBuffer(kChunk) {}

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
    // Gives back the last `n` bytes taken, which nothing was written into.
    void giveBack(qint64 n) { mUsed -= n; }
    void scrambled(QByteArrayView bytes) { scrambleKey(bytes.data(), bytes.size(), take(bytes.size())); }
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
    qint64 mStarted = 0;  // what the disk was asked to take so far
};

// Has `content` write a new file beside `path` and renames it over `path`, so
// a crash, a full disk or any failure on the way leaves the old file whole.
// What killed writes of `path` left beside it goes first. Something at `path`
// that is no regular file (a symbolic link, a FIFO, a device) is never written
// over, nor written through. The file gets `mode` when given; otherwise it
// keeps its own, and a new one is private (0600).
//
// With `reopen`, the new file is also opened for reading before it takes the
// place of the old one, and handed back: a reader of what was written that
// stays with these bytes whatever later saves put at `path`. Nothing when it
// couldn't be opened (the write still counts).
std::shared_ptr<const ReadFile> replaceFile(const QString& path, std::optional<mode_t> mode,
                                            const std::function<void(Writer&)>& content, bool reopen = false);

}  // namespace prefsfile
