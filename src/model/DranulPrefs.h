#pragma once

#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "model/DranulPrefsStored.h"
#include "model/PrefsIntArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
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
// The section is read through a small window, not whole: a string value of
// kLeftInFileFrom bytes or more (a catalog's pictures) is read only as far as
// its first kHeadBytes and stays in the file (StoredBytes) until it is asked
// for. The store keeps the file open for as long as such a value refers to it.
//
// Writing puts the new file (the other sections byte for byte, this section
// last, a fresh directory) beside the old one, fsynced, then renames it over,
// so a failed write leaves the old file whole; what killed writes left beside
// it goes at the next write. A value set as StoredBytes is copied as it is
// stored, never unscrambled and scrambled again; one whose file no longer holds
// it (another program cut it short) is written empty.
namespace prefsfile {
class ReadFile;
class SectionReader;
}

class DranulPrefs {
public:
    enum class Kind : quint8 { Integer, Double, Date, String, Boolean, IntegerArray };

    // String values this long or longer stay in the file when read.
    static constexpr qint64 kLeftInFileFrom = 512;
    // What is read of them: enough for a picture's header.
    static constexpr qint64 kHeadBytes = 64;

    // A key as the caller has it: text, or Latin-1 characters taken as they
    // are. A catalog names hundreds of thousands of keys: it builds them on
    // the stack.
    class Key {
    public:
        Key(const QString& text) : mText(&text) {}
        Key(QLatin1String latin1) : mLatin1(latin1) {}

    private:
        friend class DranulPrefs;
        // Its Mac OS Roman bytes: ASCII is taken as it is or narrowed into
        // `buffer` (room for 255 bytes), anything else converted into `converted`.
        QByteArrayView bytes(char* buffer, QByteArray& converted) const;

        const QString* mText = nullptr;
        QLatin1String mLatin1;
    };

    // Reads section `version` of `file`; the file need not exist.
    DranulPrefs(const fw::FolderItem& file, const QString& version);
    // A store that replaces section `version` of `file` with the values it is
    // given: it starts empty and changed, as one that read the section and
    // removed all its values, without reading it. It keeps each value in the
    // form it is written as it is set, and writes those bytes as they are;
    // the first read of it, or a key found set twice when it is written,
    // makes it an ordinary store again.
    struct Replacing {
        // What the caller expects to set, so the encoded records need not
        // be moved as they grow; a guess, not a limit.
        size_t records = 0;
        size_t bytes = 0;
    };
    DranulPrefs(const fw::FolderItem& file, const QString& version, Replacing);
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
    qint32 getIntValue(const Key& key) const;
    // Mac OS Roman text or raw bytes; a value left in the file is read now
    // (empty when the file no longer holds it).
    QByteArray getStrValue(const Key& key) const;
    // A string value as it is stored, without reading it when it was left in
    // the file; empty when there is no string under the key. `head`, when
    // given, receives its first bytes (up to kHeadBytes).
    StoredBytes getStoredValue(const Key& key, QByteArray* head = nullptr) const;
    bool getBoolValue(const Key& key) const;
    double getDblValue(const Key& key) const;
    fw::Date getDateValue(const Key& key) const;

    bool isEmpty() const { return mEncoded ? mEncoded->keyAts.empty() : mRecords.empty(); }

    // One record as a pass over all of them sees it.
    struct RecordView {
        QByteArrayView key;  // Mac OS Roman
        Kind kind;
        // A string's bytes when they are in memory; empty for the other
        // kinds and for a string left in a file (stringOf reads it).
        QByteArrayView bytes;
        qint64 size;  // a string's length
        bool inFile;  // the string's bytes lie in a file
        // An integer's 32 bits, a Boolean's 0 or 1, a double's or a date's
        // bits; 0 for an array.
        quint64 bits;
        size_t position;
    };
    // Calls `visit` with every record, each key once with its value, in the
    // order the keys were first stored. The views live as long as the store
    // is not changed.
    void forEachRecord(const std::function<void(const RecordView&)>& visit) const;
    // A string record's bytes, read from its file when they lie there.
    QByteArray stringOf(const RecordView& record) const;
    // The record the last setValue made, as forEachRecord shows it (before a
    // later record of its key is folded into it); only right after that call.
    RecordView lastSet() const;

    // Keys are converted to Mac OS Roman and may hold at most 255 bytes
    // (fw::OutOfBoundsException otherwise). Every call marks the store changed.
    void setValue(const Key& key, qint32 value);
    void setValue(const Key& key, double value);
    void setValue(const Key& key, const fw::Date& value);
    void setValue(const Key& key, bool value);
    void setValue(const Key& key, const PrefsIntArray& value);
    // Text, stored as Mac OS Roman; characters it can't hold become '?'.
    void setValue(const Key& key, const QString& text);
    // Without this a string literal would silently pick the bool overload.
    void setValue(const Key& key, const char* text) { setValue(key, QString::fromUtf8(text)); }
    // Raw bytes, stored and read back unchanged. Long ones are kept as they
    // are given, not copied.
    void setValue(const Key& key, const QByteArray& bytes);
    // Raw bytes as they are stored: a value left in a file is copied from
    // there by the write, and refers to the new file from then on.
    void setValue(const Key& key, const StoredBytes& bytes);

    void removeAllValues();

    // True when the three-argument constructor imported the older section.
    bool Imported() const { return mImported; }

    // Permission bits the next write gives the file. Without it an existing
    // file keeps its bits and a new one gets 0600.
    void setFileMode(mode_t mode) { mFileMode = mode; }

private:
    // Where a string's bytes are.
    enum class Where : quint8 {
        Bytes,  // in mBytes: `payload` is offset << 32 | length
        File,   // in the file read: `payload` indexes mLeft
        Given,  // long bytes kept as the caller gave them: `payload` indexes mGiven
        Held,   // a StoredBytes: `payload` indexes mHeld
    };
    // A catalog holds hundreds of thousands of records, so each is kept small:
    // key and string bytes live in mBytes, arrays in mArrays, and the rest of
    // a value in `payload` (an integer, a double's bits, where a string is,
    // an array's index).
    struct Record {
        quint32 keyAt = 0;
        quint8 keyLength = 0;
        Kind kind = Kind::Integer;
        Where where = Where::Bytes;
        quint64 payload = 0;
    };
    // A string left in the file read, and its first bytes in mBytes.
    struct Left {
        qint64 offset = 0;
        qint64 length = 0;
        quint32 headAt = 0;
        quint32 headLength = 0;
    };

    // The records of a Replacing store as they are written, but for the
    // bytes of long values, which go in where `splices` say.
    struct Encoded {
        struct Splice {
            size_t at;  // where the value's bytes go, just after its count
            Where where;
            size_t index;
        };
        // What grows is written over at once: it needs no zeros first.
        struct Uninitialized : std::allocator<char> {
            template <typename U>
            struct rebind {
                using other = std::conditional_t<std::is_same_v<U, char>, Uninitialized, std::allocator<U>>;
            };
            void construct(char* p) { ::new (static_cast<void*>(p)) char; }
            void construct(char* p, char c) { *p = c; }
        };
        static_assert(std::is_same_v<std::allocator_traits<Uninitialized>::rebind_alloc<char>, Uninitialized>);
        std::vector<char, Uninitialized> bytes;
        std::vector<Splice> splices;
        std::vector<quint32> keyAts;  // where each record begins
        std::vector<quint32> hashes;  // of each record's key
        // The record set last: what lastSet shows of it but its key and a
        // string's bytes, which it unscrambles from where they went in
        // `bytes` when asked.
        RecordView last{};
        std::optional<size_t> lastStringAt;
        std::vector<char> lastKey;
        std::vector<char> lastBytes;
    };

    void encode(QByteArrayView key, Kind kind, quint64 payload, Where where);
    bool encodedKeysRepeat() const;
    void materialize() const;
    void readFromFile(const QByteArray& section, bool olderStringForm);
    void readRecords(prefsfile::SectionReader& reader, bool olderStringForm);
    void clearValues();
    void indexPending() const;
    void rebuildIndex() const;
    const Record* find(const Key& key) const;
    size_t slotOf(QByteArrayView key, quint32 hash) const;
    QByteArrayView keyOf(const Record& record) const;
    qint64 lengthOf(const Record& record) const;
    QByteArray stringOf(const Record& record) const;
    StoredBytes storedOf(const Record& record) const;
    RecordView viewOf(size_t position) const;
    char* reserveBytes(qsizetype n, quint32& at);
    quint32 appendBytes(QByteArrayView bytes);
    quint32 appendText(const QString& text);
    void set(const Key& key, Kind kind, quint64 payload, Where where = Where::Bytes);
    void setString(const Key& key, quint32 at, qsizetype length);

    QByteArray mVersion;  // Mac OS Roman
    fw::FolderItem mFile;
    // In the order keys were first stored. A deque grows in small blocks that
    // the allocator recycles, instead of copying one ever larger block.
    // Records set or read since the last lookup wait, unchecked, past
    // mIndexed; the next lookup or write takes them into the index and folds
    // a repeated key into its first record, so it is mutable.
    mutable std::deque<Record> mRecords;
    mutable std::vector<quint32> mHashes;  // of each record's key
    mutable std::vector<char> mBytes;  // keys and strings, unscrambled
    std::vector<PrefsIntArray> mArrays;
    std::vector<Left> mLeft;
    std::vector<QByteArray> mGiven;
    std::vector<StoredBytes> mHeld;
    // While a Replacing store is only given values.
    mutable std::unique_ptr<Encoded> mEncoded;
    // The file read, while values were left in it.
    std::shared_ptr<const prefsfile::ReadFile> mSource;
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
