#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace prefsfile {
class ReadFile;
}

// A string value of a key/value file that may stay in the file until it is
// needed. A catalog's pictures are most of its bytes and few of them are ever
// shown: a store reads such long values only as far as their first bytes and
// hands them out as this, and writes one given back to it by copying its
// stored bytes as they are (see DranulPrefs).
//
// It is either bytes in memory or a place in a file that a store read or
// wrote. That file stays open while a value refers to it, so a later save
// renaming a new file over it leaves it readable; a save that writes the value
// moves it to the new file, and the old one is let go. Copies share one
// place, and so see that move. A file changed under it by another program
// gives whatever it then holds, and one cut short gives nothing: nothing of
// it is mapped into memory, so nothing can fault.
class StoredBytes {
public:
    StoredBytes() = default;
    explicit StoredBytes(QByteArray bytes);

    qint64 size() const;
    bool isEmpty() const { return size() == 0; }
    // The bytes as stored before scrambling; empty when the file no longer
    // holds them all.
    QByteArray read() const;
    // Whether they still lie in a file (nothing of them read).
    bool inFile() const;
    // Whether both are the same value (the same place).
    bool sameAs(const StoredBytes& other) const { return mPlace == other.mPlace; }

private:
    friend class DranulPrefs;
    struct Place {
        std::shared_ptr<const prefsfile::ReadFile> file;  // none: the bytes are in memory
        qint64 offset = 0;
        qint64 length = 0;
        QByteArray bytes;
    };
    StoredBytes(std::shared_ptr<const prefsfile::ReadFile> file, qint64 offset, qint64 length);

    std::shared_ptr<Place> mPlace;
};
