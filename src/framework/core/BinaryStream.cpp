/*
 * Implements the stream over a QIODevice it owns: a QBuffer for memory streams, a QFile from Open
 * and Create. Every typed read goes through readExactly, which refuses a count beyond the bytes
 * left, and every write goes through writeAll, which throws when fewer bytes go out. Numbers are
 * converted with Qt's endian helpers, in the order chosen by LittleEndian at the time of each
 * call.
 */
#include "framework/core/BinaryStream.h"

#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace fw {

// setData comes before open, so the buffer starts at position 0 over the given bytes, and writes
// overwrite them in place.
BinaryStream::BinaryStream(QByteArray bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadWrite);
    mDevice = std::move(buffer);
}

BinaryStream::BinaryStream(std::unique_ptr<QIODevice> device, QString path)
    : mDevice(std::move(device)), mPath(std::move(path)) {}

BinaryStream::~BinaryStream() = default;

std::unique_ptr<BinaryStream> BinaryStream::Open(const FolderItem& file, bool readWrite) {
    auto f = std::make_unique<QFile>(file.NativePath());
    // The file is not truncated and its position starts at 0; the error names the path and Qt's
    // reason.
    if (!f->open(readWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly)) {
        throw IOException(QStringLiteral("Cannot open %1: %2").arg(file.NativePath(), f->errorString()));
    }
    return std::unique_ptr<BinaryStream>(new BinaryStream(std::move(f), file.NativePath()));
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const FolderItem& file) {
    auto f = std::make_unique<QFile>(file.NativePath());
    // Truncate empties an existing file, and the writable mode lets a missing one be created.
    if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        throw IOException(QStringLiteral("Cannot create %1: %2").arg(file.NativePath(), f->errorString()));
    }
    return std::unique_ptr<BinaryStream>(new BinaryStream(std::move(f), file.NativePath()));
}

// Without a device, position and length both read as 0 instead of throwing.
qint64 BinaryStream::Position() const { return mDevice ? mDevice->pos() : 0; }

void BinaryStream::SetPosition(qint64 pos) {
    if (!mDevice || pos < 0 || !mDevice->seek(pos)) throw IOException(QStringLiteral("Cannot seek to %1").arg(pos));
}

qint64 BinaryStream::Length() const { return mDevice ? mDevice->size() : 0; }

void BinaryStream::SetLength(qint64 length) {
    if (!mDevice || length < 0) throw IOException(QStringLiteral("Cannot set length"));
    // A QFile is resized on disk; a QBuffer's array is resized directly, and the position is
    // pulled back when it lay past the new end (position 10 with length 4 seeks to 4). Other
    // device types are left as they are.
    if (auto* file = qobject_cast<QFile*>(mDevice.get())) {
        if (!file->resize(length)) throw IOException(file->errorString());
    } else if (auto* buffer = qobject_cast<QBuffer*>(mDevice.get())) {
        const qint64 pos = buffer->pos();
        buffer->buffer().resize(length);
        buffer->seek(std::min(pos, length));
    }
}

QByteArray BinaryStream::readExactly(qint64 count) {
    if (!mDevice) throw IOException(QStringLiteral("Stream is closed"));
    // This check comes before reading, so a read past the end consumes nothing: with length 10 at
    // position 8, a count of 3 throws EndOfFileException while 2 succeeds.
    if (count < 0 || count > Length() - Position()) {
        throw EndOfFileException(QStringLiteral("Read of %1 bytes past the end").arg(count));
    }
    QByteArray bytes = mDevice->read(count);
    // A device that yields fewer bytes than it reported is an I/O error, not the end of the file.
    if (bytes.size() != count) throw IOException(QStringLiteral("Short read"));
    return bytes;
}

void BinaryStream::writeAll(const char* data, qint64 count) {
    if (!mDevice) throw IOException(QStringLiteral("Stream is closed"));
    if (mDevice->write(data, count) != count) {
        throw IOException(QStringLiteral("Write failed: %1").arg(mDevice->errorString()));
    }
}

// Even one byte goes through readExactly, so at the end this throws instead of indexing an empty
// array.
quint8 BinaryStream::ReadUInt8() { return quint8(readExactly(1)[0]); }

qint16 BinaryStream::ReadInt16() {
    const QByteArray b = readExactly(2);
    return LittleEndian ? qFromLittleEndian<qint16>(b.constData()) : qFromBigEndian<qint16>(b.constData());
}

qint32 BinaryStream::ReadInt32() {
    const QByteArray b = readExactly(4);
    return LittleEndian ? qFromLittleEndian<qint32>(b.constData()) : qFromBigEndian<qint32>(b.constData());
}

double BinaryStream::ReadDouble() {
    const QByteArray b = readExactly(8);
    // The eight bytes are taken as an integer in the chosen order, and its bits are copied into
    // the double, mirroring WriteDouble.
    const quint64 bits = LittleEndian ? qFromLittleEndian<quint64>(b.constData()) : qFromBigEndian<quint64>(b.constData());
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray BinaryStream::Read(qint64 count) { return readExactly(count); }

void BinaryStream::WriteUInt8(quint8 v) { writeAll(reinterpret_cast<const char*>(&v), 1); }

void BinaryStream::WriteInt16(qint16 v) {
    char b[2];
    if (LittleEndian) qToLittleEndian(v, b); else qToBigEndian(v, b);
    writeAll(b, 2);
}

void BinaryStream::WriteInt32(qint32 v) {
    char b[4];
    if (LittleEndian) qToLittleEndian(v, b); else qToBigEndian(v, b);
    writeAll(b, 4);
}

void BinaryStream::WriteDouble(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    char b[8];
    if (LittleEndian) qToLittleEndian(bits, b); else qToBigEndian(bits, b);
    writeAll(b, 8);
}

void BinaryStream::Write(const QByteArray& bytes) { writeAll(bytes.constData(), bytes.size()); }

QByteArray BinaryStream::Data() const {
    // File streams keep no copy of their bytes, so this is empty for them.
    if (auto* buffer = qobject_cast<QBuffer*>(mDevice.get())) return buffer->data();
    return {};
}

void BinaryStream::Flush() {
    // Only files are flushed; a memory stream has nothing to push out.
    if (auto* file = qobject_cast<QFile*>(mDevice.get())) {
        if (!file->flush()) throw IOException(file->errorString());
    }
}

void BinaryStream::Close() {
    if (mDevice) mDevice->close();
}

}  // namespace fw
