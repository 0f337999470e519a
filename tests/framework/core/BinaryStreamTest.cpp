/*
 * Tests BinaryStream numbers in memory and in files: big-endian unless LittleEndian is set, reads
 * past the end raising EndOfFileException without moving the position, and a file stream whose
 * length can be cut before the file is opened again.
 */
#include "framework/core/BinaryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

TEST(BinaryStream, WritesBigEndianNumbers) {
    fw::BinaryStream s;
    s.WriteInt16(0x0102);
    s.WriteInt32(-2);
    s.WriteDouble(1.0);
    s.WriteUInt8(0xAB);
    // Two bytes, the int32 -2 as fffffffe, 1.0 as its IEEE 754 bits, then one byte: 15 bytes in
    // all.
    EXPECT_EQ(s.Data(), QByteArray::fromHex("0102" "fffffffe" "3ff0000000000000" "ab"));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt16(), 0x0102);
    EXPECT_EQ(s.ReadInt32(), -2);
    EXPECT_EQ(s.ReadDouble(), 1.0);
    EXPECT_EQ(s.ReadUInt8(), 0xAB);
    EXPECT_TRUE(s.EndOfFile());
}

TEST(BinaryStream, LittleEndianWhenAsked) {
    fw::BinaryStream s;
    s.LittleEndian = true;
    s.WriteInt32(0x01020304);
    EXPECT_EQ(s.Data(), QByteArray::fromHex("04030201"));
}

TEST(BinaryStream, ReadPastTheEndRaisesAndKeepsThePosition) {
    fw::BinaryStream s(QByteArray::fromHex("000102"));
    // Only three bytes exist, so a four-byte read must fail and leave the position at 0.
    EXPECT_THROW(s.ReadInt32(), fw::EndOfFileException);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_THROW(s.Read(-1), fw::EndOfFileException);
    EXPECT_THROW(s.Read(std::numeric_limits<qint64>::max()), fw::EndOfFileException);
    // After negative and huge counts fail, all three bytes still read, so no failed read moved the
    // position.
    EXPECT_EQ(s.Read(3), QByteArray::fromHex("000102"));
}

TEST(BinaryStream, LengthCanBeCutAndFileIsReopened) {
    testsupport::ScratchFolder dir;
    fw::FolderItem file(dir.FilePath(QStringLiteral("data.bin")));
    // Open needs an existing file; none has been created yet.
    EXPECT_THROW(fw::BinaryStream::Open(file), fw::IOException);
    {
        auto s = fw::BinaryStream::Create(file);
        s->Write("hello world");
        EXPECT_EQ(s->Length(), 11);
        // Cutting 11 bytes to 5 keeps "hello", which the reopened stream reads back.
        s->SetLength(5);
        s->Close();
    }
    auto r = fw::BinaryStream::Open(file);
    EXPECT_EQ(r->Length(), 5);
    EXPECT_EQ(r->Read(5), QByteArray("hello"));
}
