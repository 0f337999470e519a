/*
 * Gives the test program, or one test, a throwaway home: TemporaryHome makes a temporary folder,
 * saves each variable in kVariables, points them at subfolders it creates and puts them back when
 * it goes. gHome follows the innermost live TemporaryHome, so HomePath and ScratchFolder use it.
 * Nesting works because each instance saves the previous gHome and restores it, so instances must
 * end in the reverse order of their making.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace testsupport {

namespace {
QString gHome;
const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
}  // namespace

TemporaryHome::TemporaryHome() : mDir(QDir::tempPath() + QStringLiteral("/veilnest-test-XXXXXX")) {
    // Stops the program rather than run tests against the real home folders.
    if (!mDir.isValid()) std::abort();
    mPreviousHome = gHome;
    // Saved before anything changes; a null value records that the variable was unset.
    for (const char* name : kVariables) mSaved.append({QByteArray(name), qgetenv(name)});
    const QString base = mDir.path();
    const auto setDir = [&](const char* name, const QString& sub, bool privateDir = false) {
        const QString path = base + sub;
        QDir().mkpath(path);
        // Owner-only permissions, as XDG_RUNTIME_DIR requires of its folder.
        if (privateDir) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    };
    setDir("HOME", QStringLiteral("/home"));
    setDir("XDG_DATA_HOME", QStringLiteral("/home/.local/share"));
    setDir("XDG_CONFIG_HOME", QStringLiteral("/home/.config"));
    setDir("XDG_CACHE_HOME", QStringLiteral("/home/.cache"));
    setDir("XDG_STATE_HOME", QStringLiteral("/home/.local/state"));
    setDir("XDG_RUNTIME_DIR", QStringLiteral("/run"), true);
    setDir("TMPDIR", QStringLiteral("/tmp"));
    gHome = base + QStringLiteral("/home");
}

TemporaryHome::~TemporaryHome() {
    gHome = mPreviousHome;
    for (const auto& [name, value] : mSaved) {
        // A null saved value means the variable was unset, so it is unset again rather than set
        // empty.
        if (value.isNull()) qunsetenv(name.constData()); else qputenv(name.constData(), value);
    }
}

QString HomePath() { return gHome; }

QString ShotPath(const QString& fileName) {
    const QString folder = qEnvironmentVariable("VEILNEST_SHOTS");
    // A folder that cannot be made counts as none: no path, and no picture is kept.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    return QDir(folder).filePath(fileName);
}

ScratchFolder::ScratchFolder() : mDir(gHome + QStringLiteral("/scratch-XXXXXX")) {
    // A scratch folder that can't be made would turn every path under it into
    // a path under "/"; stop instead.
    if (!mDir.isValid()) std::abort();
}

}  // namespace testsupport
