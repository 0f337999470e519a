#pragma once

// A home folder of its own for one test: HOME and the XDG base folders point
// into a fresh temporary folder for as long as the object lives. Unlike a
// second testsupport::TemporaryHome it leaves the test program's own home (and
// so every later ScratchFolder) alone.

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <cstdlib>

namespace testsupport {

class HomeScope {
public:
    // The home folder lies in a temporary folder inside `base` when given.
    explicit HomeScope(const QString& base = {})
        : mDir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/veilnest-home-XXXXXX")
                              : base + QStringLiteral("/veilnest-home-XXXXXX")) {
        // Never go on without the folder: every path below would lead into "/".
        if (!mDir.isValid()) std::abort();
        const QString home = Home();
        set("HOME", home);
        set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
        set("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    }
    ~HomeScope() {
        for (const auto& [name, value] : mSaved) {
            if (value.isNull()) qunsetenv(name.constData()); else qputenv(name.constData(), value);
        }
    }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

    QString Home() const { return mDir.path() + QStringLiteral("/home"); }
    QString In(const QString& relative) const { return QDir::cleanPath(Home() + QLatin1Char('/') + relative); }

private:
    void set(const char* name, const QString& path) {
        mSaved.append({QByteArray(name), qgetenv(name)});
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }

    QTemporaryDir mDir;
    QList<QPair<QByteArray, QByteArray>> mSaved;
};

}  // namespace testsupport
