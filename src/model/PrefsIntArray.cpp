/*
 * Reads and writes the array as a 32-bit upper bound followed by its elements, yielding after each
 * element.
 */
#include "model/PrefsIntArray.h"

#include "framework/core/BinaryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Yield.h"

void PrefsIntArray::read(fw::BinaryStream& stream) {
    if (stream.Length() - stream.Position() < 4) {
        throw fw::UnsupportedFormatException(QStringLiteral("Integer array without its upper bound"));
    }
    // The bound is one less than the count: -1 gives 0 elements, and -2 gives -1, which the next
    // test refuses.
    const qint64 count = qint64(stream.ReadInt32()) + 1;
    if (count < 0 || count > (stream.Length() - stream.Position()) / 4) {
        throw fw::UnsupportedFormatException(
            QStringLiteral("Integer array of %1 elements runs past its section").arg(count));
    }
    // arr is replaced only once every element has been read.
    std::vector<qint32> values;
    values.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        values.push_back(stream.ReadInt32());
        fw::Yield();
    }
    arr = std::move(values);
}

void PrefsIntArray::write(fw::BinaryStream& stream) const {
    stream.WriteInt32(qint32(qint64(arr.size()) - 1));
    for (qint32 v : arr) {
        stream.WriteInt32(v);
        fw::Yield();
    }
}
