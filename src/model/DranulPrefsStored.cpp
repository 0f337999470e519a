/*
 * Makes a StoredBytes place either in memory or in a file, and reads it back. A value in a file is
 * read whole on every call and never kept, so each read goes to the file again.
 */
#include "model/DranulPrefsStored.h"

#include "model/DranulPrefsFile.h"

StoredBytes::StoredBytes(QByteArray bytes) : mPlace(std::make_shared<Place>()) {
    mPlace->length = bytes.size();
    mPlace->bytes = std::move(bytes);
}

StoredBytes::StoredBytes(std::shared_ptr<const prefsfile::ReadFile> file, qint64 offset, qint64 length)
    : mPlace(std::make_shared<Place>()) {
    mPlace->file = std::move(file);
    mPlace->offset = offset;
    mPlace->length = length;
}

qint64 StoredBytes::size() const { return mPlace ? mPlace->length : 0; }

bool StoredBytes::inFile() const { return mPlace && mPlace->file; }

QByteArray StoredBytes::read() const {
    if (!mPlace) return {};
    if (!mPlace->file) return mPlace->bytes;
    QByteArray bytes(mPlace->length, Qt::Uninitialized);
    if (!prefsfile::tryReadAt(*mPlace->file, mPlace->offset, bytes.data(), bytes.size())) return {};
    // Swapping the nibbles twice gives the bytes back, so the same routine undoes the scrambling,
    // in place in one buffer.
    prefsfile::scrambleKey(bytes.constData(), bytes.size(), bytes.data());
    return bytes;
}
