#pragma once

#include <QtGlobal>

#include <vector>

namespace fw {
class BinaryStream;
}

// An array of signed 32-bit integers as the key/value store keeps it: the upper
// bound (-1 when empty), then every element, element 0 first.
class PrefsIntArray {
public:
    std::vector<qint32> arr;

    // Raises fw::UnsupportedFormatException when the bound is below -1 or
    // promises more elements than the stream still holds; the bound is checked
    // before anything is allocated, so a damaged file can't ask for gigabytes.
    void read(fw::BinaryStream& stream);
    void write(fw::BinaryStream& stream) const;

    bool operator==(const PrefsIntArray&) const = default;
};
