#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
class QBuffer;

namespace fw {

class FolderItem;

// Byte stream over a file or a block of memory. Numbers are big-endian unless
// LittleEndian is set. A read past the end raises EndOfFileException rather
// than handing back zeros, so a reader of a damaged file can't go on blindly.
class BinaryStream {
public:
    // A stream over a copy of `bytes`, readable and writable; Data() gives the bytes back.
    explicit BinaryStream(QByteArray bytes = {});
    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    // Raise IOException when the file can't be opened.
    static std::unique_ptr<BinaryStream> Open(const FolderItem& file, bool readWrite = false);
    static std::unique_ptr<BinaryStream> Create(const FolderItem& file);  // truncates

    bool LittleEndian = false;

    qint64 Position() const;
    void SetPosition(qint64 pos);
    qint64 Length() const;
    void SetLength(qint64 length);
    bool EndOfFile() const { return Position() >= Length(); }

    quint8 ReadUInt8();
    qint8 ReadInt8() { return qint8(ReadUInt8()); }
    qint16 ReadInt16();
    quint16 ReadUInt16() { return quint16(ReadInt16()); }
    qint32 ReadInt32();
    quint32 ReadUInt32() { return quint32(ReadInt32()); }
    double ReadDouble();
    QByteArray Read(qint64 count);

    void WriteUInt8(quint8 v);
    void WriteInt8(qint8 v) { WriteUInt8(quint8(v)); }
    void WriteInt16(qint16 v);
    void WriteUInt16(quint16 v) { WriteInt16(qint16(v)); }
    void WriteInt32(qint32 v);
    void WriteUInt32(quint32 v) { WriteInt32(qint32(v)); }
    void WriteDouble(double v);
    void Write(const QByteArray& bytes);

    // For memory streams: the bytes written so far.
    QByteArray Data() const;
    void Flush();
    void Close();

private:
    explicit BinaryStream(std::unique_ptr<QIODevice> device, QString path);
    QByteArray readExactly(qint64 count);
    void writeAll(const char* data, qint64 count);

    std::unique_ptr<QIODevice> mDevice;
    QString mPath;
};

}  // namespace fw
