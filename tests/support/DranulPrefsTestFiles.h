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

// The records of a file's one section (a file the program wrote with a single
// section), each as its key and its bytes in the file, so that a test can take
// one out, change it or add one and build the file again with fileOf.
struct Record {
    QByteArray key;    // unscrambled
    QByteArray bytes;  // the whole record as stored
};

inline std::pair<QByteArray, std::vector<Record>> recordsOf(const QByteArray& file) {
    const auto number = [&file](qsizetype at) { return qFromBigEndian<qint32>(file.constData() + at); };
    const qint32 end = number(file.size() - 4);
    const QByteArray sectionName = scrambled(file.mid(end + 1, quint8(file[end])));
    std::vector<Record> records;
    for (qint32 at = 0; at < end;) {
        const qint32 start = at;
        const int keyLength = quint8(file[at]);
        const QByteArray key = scrambled(file.mid(at + 1, keyLength));
        at += 1 + keyLength;
        switch (file[at++]) {
        case 2: at += 4; break;
        case 5:
        case 7: at += 8; break;
        case 8: at += 4 + number(at); break;
        case 11: at += 1; break;
        case 20: at += 4 + 4 * (number(at) + 1); break;
        default: throw std::runtime_error("not a record the program writes");
        }
        records.push_back({key, file.mid(start, at - start)});
    }
    return {sectionName, records};
}

inline QByteArray fileOf(const QByteArray& sectionName, const std::vector<Record>& records) {
    QByteArray body;
    for (const Record& record : records) body += record.bytes;
    return fileOf({{sectionName, body}});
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
