#pragma once

#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "model/PrefsIntArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

// One section of a sectioned key/value file, held in memory.
//
// File layout: the sections back to back from offset 0, then a directory with
// one entry per section (length byte + scrambled name, then the signed 32-bit
// offset where the section ends). The last entry's end is where the directory
// starts, so the last four bytes of the file lead a reader to it. A section is
// a run of records: length byte + scrambled key, a type code, the value. Every
// number is big-endian; dates are fw::Date total seconds (from 1904, UTC).
//
// Reading checks every length, count, bound and offset against the file before
// using it: a damaged file raises fw::UnsupportedFormatException, never reads
// out of bounds or allocates what the file merely claims. A file that doesn't
// exist or can't be opened reads as an empty section. Something that is no
// regular file (a FIFO, a device, a folder) is never opened: reading it raises
// fw::UnsupportedFormatException, and writing never replaces it.
//
// Writing puts the new file (the other sections byte for byte, this section
// last, a fresh directory) beside the old one, fsynced, then renames it over,
// so a failed write leaves the old file whole; what killed writes left beside
// it goes at the next write.
class DranulPrefs {
public:
    enum class Kind : quint8 { Integer, Double, Date, String, Boolean, IntegerArray };

    // Reads section `version` of `file`; the file need not exist.
    DranulPrefs(const fw::FolderItem& file, const QString& version);
    // As above; when that section is empty, imports `olderVersion` (written by
    // earlier versions with 16-bit string counts) and writes it as `version` at once.
    DranulPrefs(const fw::FolderItem& file, const QString& version, const QString& olderVersion);
    // Writes when changed, unless it is released by an error or a killed
    // thread unwinding past it. A destructor can't throw, so a failed write
    // here is only logged; callers that must know call writeToFile() first.
    ~DranulPrefs();
    DranulPrefs(const DranulPrefs&) = delete;
    DranulPrefs& operator=(const DranulPrefs&) = delete;

    // Raises fw::IOException when the file can't be written or something that
    // is no regular file stands at its name (the old file is then left as it
    // was and the store stays changed), and fw::UnsupportedFormatException when
    // the existing file's directory is damaged.
    void writeToFile();

    // Getters answer from memory and give the default for a missing key or a
    // value of another kind: 0, empty bytes, false, 0.0, the current date.
    qint32 getIntValue(const QString& key) const;
    QByteArray getStrValue(const QString& key) const;  // Mac OS Roman text or raw bytes
    // The raw bytes of a string value without a copy: they share the store's
    // memory, which lives on as long as any of them does. Unlike a QByteArray
    // of its own they are not '\0'-terminated, so they are for binary data
    // (pictures) only. A catalog's pictures are most of its bytes, and copying
    // them all at launch costs as much as reading the file.
    QByteArray getBytesValue(const QString& key) const;
    bool getBoolValue(const QString& key) const;
    double getDblValue(const QString& key) const;
    fw::Date getDateValue(const QString& key) const;

    bool isEmpty() const { return mRecords.empty(); }

    // One record as a pass over all of them sees it.
    struct RecordView {
        QByteArrayView key;  // Mac OS Roman
        Kind kind;
        QByteArrayView bytes;  // a string's bytes; empty for the other kinds
        // An integer's 32 bits, a Boolean's 0 or 1, a double's or a date's
        // bits; 0 for an array.
        quint64 bits;
    };
    // Calls `visit` with every record, each key once with its value, in the
    // order the keys were first stored. The views live as long as the store
    // is not changed.
    void forEachRecord(const std::function<void(const RecordView&)>& visit) const;

    // Keys are converted to Mac OS Roman and may hold at most 255 bytes
    // (fw::OutOfBoundsException otherwise). Every call marks the store changed.
    void setValue(const QString& key, qint32 value);
    void setValue(const QString& key, double value);
    void setValue(const QString& key, const fw::Date& value);
    void setValue(const QString& key, bool value);
    void setValue(const QString& key, const PrefsIntArray& value);
    // Text, stored as Mac OS Roman; characters it can't hold become '?'.
    void setValue(const QString& key, const QString& text);
    // Without this a string literal would silently pick the bool overload.
    void setValue(const QString& key, const char* text) { setValue(key, QString::fromUtf8(text)); }
    // Raw bytes, stored and read back unchanged.
    void setValue(const QString& key, const QByteArray& bytes);

    void removeAllValues();

    // True when the three-argument constructor imported the older section.
    bool Imported() const { return mImported; }

    // Permission bits the next write gives the file. Without it an existing
    // file keeps its bits and a new one gets 0600.
    void setFileMode(mode_t mode) { mFileMode = mode; }

private:
    // A catalog holds hundreds of thousands of records, so each is kept small:
    // key and string bytes live in mBytes, arrays in mArrays, and the rest of
    // a value in `payload` (an integer, a double's bits, a string's offset and
    // length, an array's index).
    struct Record {
        quint32 keyAt = 0;
        quint8 keyLength = 0;
        Kind kind = Kind::Integer;
        quint64 payload = 0;
    };

    void readFromFile(const QByteArray& section, bool olderStringForm);
    void readRecords(bool olderStringForm);
    void clearValues();
    void indexPending() const;
    void rebuildIndex() const;
    const Record* find(const QString& key) const;
    size_t slotOf(QByteArrayView key, quint32 hash) const;
    QByteArrayView keyOf(const Record& record) const;
    QByteArray stringOf(const Record& record) const;
    char* reserveBytes(qsizetype n, quint32& at);
    quint32 appendBytes(QByteArrayView bytes);
    quint32 appendText(const QString& text);
    void set(const QString& key, Kind kind, quint64 payload);
    void setString(const QString& key, quint32 at, qsizetype length);

    QByteArray mVersion;  // Mac OS Roman
    fw::FolderItem mFile;
    // In the order keys were first stored. A deque grows in small blocks that
    // the allocator recycles, instead of copying one ever larger block.
    // Records set or read since the last lookup wait, unchecked, past
    // mIndexed; the next lookup or write takes them into the index and folds
    // a repeated key into its first record, so it is mutable.
    mutable std::deque<Record> mRecords;
    mutable std::vector<quint32> mHashes;  // of each record's key
    QByteArray mBytes;             // keys and strings, unscrambled
    std::vector<PrefsIntArray> mArrays;
    // Open addressing: the key's hash << 32 | (1 + position in mRecords); 0 when free.
    mutable std::vector<quint64> mIndex;
    mutable size_t mIndexed = 0;
    mutable size_t mNear = 0;  // just after the record the last lookup found
    bool mChanged = false;
    bool mImported = false;
    // Errors already on their way when the store was made; one more at release
    // means the caller's work was cut short.
    int mUncaughtAtStart = std::uncaught_exceptions();
    std::optional<mode_t> mFileMode;
};
