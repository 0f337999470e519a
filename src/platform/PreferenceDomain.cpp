#include "platform/PreferenceDomain.h"

#include "platform/StoredFile.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSettings>

#include <cerrno>
#include <cmath>
#include <limits>

#include <unistd.h>

namespace plat {

namespace {

const QString kIntTag = QStringLiteral("int:");
const QString kDoubleTag = QStringLiteral("double:");
const QString kBoolTag = QStringLiteral("bool:");
// Another process's write of a few lines takes far less; one that holds the
// lock longer is stuck, and this write fails rather than wait with it.
constexpr int kLockWaitMs = 5000;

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
    const QByteArray target = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The lock QSettings took around its writes keeps writers of other
    // processes from merging into the same old file at once.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) return false;
    // What killed writes of an older version, which let Qt save, left beside it.
    StoredFile::RemoveLeftoverQtTemporaries(target);
    StoredFile::Replacement replacement(target);
    if (const int error = replacement.Error()) {
        if (error == ELOOP || error == EISDIR || error == EINVAL) {
            qWarning("The settings %s are not a file and are not written over", qPrintable(path));
        }
        return false;
    }
    const std::optional<QByteArray> bytes = mergedSettings(target);
    if (!bytes || replacement.Write(*bytes) != 0 || replacement.Commit() != 0) return false;
    mPending.clear();
    return true;
}

// QSettings merges values into what a file holds, in a form of its own, but
// it writes only to a name of its choosing and follows a link there: it
// writes a scratch copy of the file beside it, and the caller takes its bytes.
std::optional<QByteArray> PreferenceDomain::mergedSettings(const QByteArray& target) const {
    QByteArray old;
    int error = 0;
    const int oldFd = StoredFile::OpenRegular(target, error);
    if (oldFd >= 0) {
        QFile file;
        const bool read = file.open(oldFd, QIODevice::ReadOnly, QFile::AutoCloseHandle);
        if (read) old = file.readAll();
        if (!read || file.error() != QFile::NoError) return std::nullopt;
    } else if (error != ENOENT) {
        return std::nullopt;
    }
    QByteArray scratchPath;
    const int scratchFd = StoredFile::CreateTemporaryBeside(target, 0600, scratchPath, error);
    if (scratchFd < 0) return std::nullopt;
    std::optional<QByteArray> merged;
    {
        QFile scratch;
        if (scratch.open(scratchFd, QIODevice::WriteOnly) && scratch.write(old) == old.size() && scratch.flush()) {
            // A QSettings object remembers its first error for good, so each write
            // gets a fresh one and its status speaks for this write alone.
            QSettings settings(QFile::decodeName(scratchPath), QSettings::IniFormat);
            for (auto it = mPending.cbegin(); it != mPending.cend(); ++it) settings.setValue(it.key(), it.value());
            settings.sync();
            QFile result(QFile::decodeName(scratchPath));
            if (settings.status() == QSettings::NoError && result.open(QIODevice::ReadOnly)) merged = result.readAll();
        }
    }
    ::unlink(scratchPath.constData());
    ::close(scratchFd);
    return merged;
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
