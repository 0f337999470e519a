#pragma once

// Builds key/value files byte by byte, independently of the store, so the
// tests pin the file layout rather than echo the code under test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kvfile {

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

inline QByteArray scrambled(const QByteArray& in) {
    QByteArray out = in;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        c = char(((b << 4) | (b >> 4)) & 0xFF);
    }
    return out;
}

inline QByteArray name(const QByteArray& text) { return char(text.size()) + scrambled(text); }

inline QByteArray int32(qint32 v) {
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray float64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    char b[8];
    qToBigEndian(bits, b);
    return QByteArray(b, 8);
}

inline QByteArray recInt(const QByteArray& key, qint32 v) { return name(key) + char(2) + int32(v); }
inline QByteArray recDouble(const QByteArray& key, double v) { return name(key) + char(5) + float64(v); }
inline QByteArray recDate(const QByteArray& key, double v) { return name(key) + char(7) + float64(v); }
inline QByteArray recBool(const QByteArray& key, bool v) { return name(key) + char(11) + char(v ? 1 : 0); }
inline QByteArray recString(const QByteArray& key, const QByteArray& v) {
    return name(key) + char(8) + int32(qint32(v.size())) + scrambled(v);
}
// The form of earlier versions: a 16-bit count.
inline QByteArray recString16(const QByteArray& key, const QByteArray& v) {
    char b[2];
    qToBigEndian(quint16(v.size()), b);
    return name(key) + char(8) + QByteArray(b, 2) + scrambled(v);
}
inline QByteArray recArray(const QByteArray& key, const std::vector<qint32>& v) {
    QByteArray out = name(key) + char(20) + int32(qint32(v.size()) - 1);
    for (qint32 x : v) out += int32(x);
    return out;
}

using Section = std::pair<QByteArray, QByteArray>;  // name, records

inline QByteArray directoryOf(const std::vector<Section>& sections) {
    QByteArray out;
    qint32 end = 0;
    for (const auto& [sectionName, records] : sections) {
        end += qint32(records.size());
        out += name(sectionName) + int32(end);
    }
    return out;
}

inline QByteArray fileOf(const std::vector<Section>& sections) {
    QByteArray body;
    for (const auto& section : sections) body += section.second;
    return body + directoryOf(sections);
}

inline void save(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        throw std::runtime_error("cannot write test file");
    }
}

inline QByteArray load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace kvfile
