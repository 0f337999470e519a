#include "platform/PreferenceDomain.h"

#include "platform/StoredFile.h"
#include "platform/XdgFolders.h"

#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QSettings>

#include <cerrno>
#include <cmath>
#include <limits>

namespace plat {

namespace {

const QString kIntTag = QStringLiteral("int:");
const QString kDoubleTag = QStringLiteral("double:");
const QString kBoolTag = QStringLiteral("bool:");

// QSettings opens its file without a second look: a FIFO there would hang it
// and a device be read, and a write would put a file in their place. They read
// as no values and are never written over, as an unreadable file.
bool refused(const QString& path) {
    const int error = StoredFile::CheckRegular(QFile::encodeName(path));
    return error == EISDIR || error == EINVAL;
}

}  // namespace

PreferenceDomain::PreferenceDomain(QString maker, QString product)
    : mMaker(std::move(maker)), mProduct(std::move(product)) {}

QString PreferenceDomain::FilePath() const {
    return Xdg::ConfigHome() + u'/' + mMaker + u'/' + mProduct + QStringLiteral(".conf");
}

void PreferenceDomain::SetInt32(const QString& key, qint32 value) {
    set(key, {Value::Kind::Int32, double(value), false});
}

void PreferenceDomain::SetDouble(const QString& key, double value) {
    set(key, {Value::Kind::Double, value, false});
}

void PreferenceDomain::SetBoolean(const QString& key, bool value) {
    set(key, {Value::Kind::Boolean, 0, value});
}

qint32 PreferenceDomain::Int32Value(const QString& key) const {
    const auto v = value(key);
    if (!v || v->kind == Value::Kind::Boolean) return 0;
    const double truncated = std::trunc(v->number);
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<qint32>::min() ||
        truncated > std::numeric_limits<qint32>::max()) {
        return 0;
    }
    return qint32(truncated);
}

double PreferenceDomain::DoubleValue(const QString& key) const {
    const auto v = value(key);
    return v && v->kind != Value::Kind::Boolean ? v->number : 0.0;
}

bool PreferenceDomain::BooleanValue(const QString& key) const {
    const auto v = value(key);
    return v && v->kind == Value::Kind::Boolean && v->boolean;
}

bool PreferenceDomain::IsNumber(const QString& key) const {
    const auto v = value(key);
    return v && v->kind != Value::Kind::Boolean;
}

bool PreferenceDomain::Sync() {
    const QString path = FilePath();
    if (refused(path)) {
        qWarning("The settings %s are not a file and are not written over", qPrintable(path));
        return false;
    }
    {
        // The lock QSettings itself takes around a write keeps other writers
        // out while what their killed writes left is looked for.
        QLockFile lock(path + QStringLiteral(".lock"));
        if (lock.tryLock(0)) StoredFile::RemoveLeftoverQtTemporaries(QFile::encodeName(path));
    }
    // A QSettings object remembers its first error for good, so each write
    // gets a fresh one and its status speaks for this write alone.
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = mPending.cbegin(); it != mPending.cend(); ++it) settings.setValue(it.key(), it.value());
    settings.sync();
    if (settings.status() != QSettings::NoError) return false;
    mPending.clear();
    return true;
}

QString PreferenceDomain::encode(const Value& value) {
    switch (value.kind) {
    case Value::Kind::Int32:
        return kIntTag + QString::number(qint32(value.number));
    case Value::Kind::Double:
        return kDoubleTag + QString::number(value.number, 'g', QLocale::FloatingPointShortest);
    case Value::Kind::Boolean:
        return kBoolTag + (value.boolean ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return {};
}

std::optional<PreferenceDomain::Value> PreferenceDomain::decode(const QString& text) {
    bool ok = false;
    if (text.startsWith(kIntTag)) {
        const qint32 n = text.mid(kIntTag.size()).toInt(&ok);
        if (ok) return Value{Value::Kind::Int32, double(n), false};
    } else if (text.startsWith(kDoubleTag)) {
        const double d = text.mid(kDoubleTag.size()).toDouble(&ok);
        if (ok) return Value{Value::Kind::Double, d, false};
    } else if (text == kBoolTag + QStringLiteral("true")) {
        return Value{Value::Kind::Boolean, 0, true};
    } else if (text == kBoolTag + QStringLiteral("false")) {
        return Value{Value::Kind::Boolean, 0, false};
    }
    return std::nullopt;
}

std::optional<PreferenceDomain::Value> PreferenceDomain::value(const QString& key) const {
    if (const auto pending = mPending.constFind(key); pending != mPending.cend()) return decode(*pending);
    const QString path = FilePath();
    if (refused(path)) return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant stored = settings.value(key);
    // Anything that isn't one plain text (a list, say, from "a,b") is no value of ours.
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return decode(stored.toString());
}

void PreferenceDomain::set(const QString& key, const Value& value) {
    mPending.insert(key, encode(value));
}

}  // namespace plat
