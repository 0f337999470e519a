#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace plat {

// One application's preference domain: typed values by key, kept in
// $XDG_CONFIG_HOME/<maker>/<product>.conf.
//
// INI files don't keep types, so each value is written with its kind in front:
// "int:42", "double:1.5", "bool:true". A value read back as another kind than
// asked for, or not in that form at all (say, edited by hand into plain text),
// reads as missing: 0, 0.0 or false. Integers and doubles are both numbers and
// convert into each other.
//
// Values set are held until Sync() writes them; a Sync() that fails keeps them,
// so the next one tries again. The file is written to a temporary file beside
// it and renamed over the old one, keeping its owner and permission bits;
// what a killed write left there goes at the next Sync(). Something at the
// file's name that is no regular file (a FIFO, a device, a folder) is never
// opened: it reads as no values and Sync() fails rather than write over it;
// so does it for a symbolic link there, which it doesn't write through.
// XDG_CONFIG_HOME is read at every call.
class PreferenceDomain {
public:
    PreferenceDomain(QString maker, QString product);

    QString FilePath() const;

    void SetInt32(const QString& key, qint32 value);
    void SetDouble(const QString& key, double value);
    void SetBoolean(const QString& key, bool value);

    // 0 when missing or not a number; a double is truncated, and one that doesn't fit gives 0.
    qint32 Int32Value(const QString& key) const;
    double DoubleValue(const QString& key) const;  // 0.0 when missing or not a number
    bool BooleanValue(const QString& key) const;   // false when missing or not a Boolean
    // Whether the key holds a number, integer or double.
    bool IsNumber(const QString& key) const;

    // Writes what was set to disk. False when the file could not be written.
    bool Sync();

private:
    struct Value {
        enum class Kind { Int32, Double, Boolean } kind;
        double number = 0;  // every int32 is exact as a double
        bool boolean = false;
    };
    static QString encode(const Value& value);
    static std::optional<Value> decode(const QString& text);
    std::optional<Value> value(const QString& key) const;
    // The file's text with the pending values merged in; nullopt when it
    // can't be read or merged.
    std::optional<QByteArray> mergedSettings(const QByteArray& target) const;
    void set(const QString& key, const Value& value);

    QString mMaker;
    QString mProduct;
    QMap<QString, QString> mPending;  // key → encoded value, not yet on disk
};

}  // namespace plat
