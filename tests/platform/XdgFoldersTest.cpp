/*
 * Checks the XDG folder lookups against a controlled environment. Each test points HOME and the
 * XDG variables at a scratch folder through EnvironmentValue guards, so every change is undone
 * when its guard leaves scope. The base-folder test expects an unset, empty or relative variable
 * to fall back under HOME, and an absolute one to come back cleaned. The home test expects Home to
 * fall back to the user database entry when HOME is unusable. The user-dirs test writes a
 * user-dirs.dirs file and reads named folders from it.
 */
#include "support/FileSystemTestSupport.h"
#include "platform/XdgFolders.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace Xdg = plat::Xdg;

namespace {

// Sets or unsets one variable for a scope and puts the old value back.
class EnvironmentValue {
public:
    // Records both the old value and whether the variable was set at all. qgetenv returns an empty
    // array for an unset variable and for an empty one alike, so mHadOld is what lets the
    // destructor tell the two apart.
    EnvironmentValue(const char* name, const char* value) : mName(name), mOld(qgetenv(name)), mHadOld(qEnvironmentVariableIsSet(name)) {
        // A null value unsets the variable instead of setting it to "", so cases can cover unset
        // and empty separately.
        if (value) qputenv(name, value); else qunsetenv(name);
    }
    ~EnvironmentValue() {
        if (mHadOld) qputenv(mName, mOld); else qunsetenv(mName);
    }
    // Copying is deleted because each copy's destructor would restore the same variable again.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; every caller here passes a
    // string literal.
    const char* mName;
    QByteArray mOld;
    bool mHadOld;
};

}  // namespace

TEST(XdgFolders, BaseFoldersFromTheEnvironment) {
    testsupport::ScratchFolder dir;
    const QByteArray home = QFile::encodeName(dir.Path());
    // HOME points at the scratch folder so that every fallback path in the cases below is known in
    // advance.
    EnvironmentValue h("HOME", home.constData());
    struct Case {
        const char* value;
        QString expected;
    };
    // The first three values must all fall back under HOME. In the last one, the doubled slash is
    // collapsed and the trailing one dropped, so "/somewhere//data/" becomes "/somewhere/data".
    const Case cases[] = {
        {nullptr, dir.Path() + "/.local/share"},
        {"", dir.Path() + "/.local/share"},
        {"relative/data", dir.Path() + "/.local/share"},  // not absolute: ignored
        {"/somewhere//data/", "/somewhere/data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // All four variables get the same value at once, so one table covers every lookup.
        EnvironmentValue data("XDG_DATA_HOME", c.value);
        EnvironmentValue config("XDG_CONFIG_HOME", c.value);
        EnvironmentValue cache("XDG_CACHE_HOME", c.value);
        EnvironmentValue runtime("XDG_RUNTIME_DIR", c.value);
        EXPECT_EQ(Xdg::DataHome(), c.expected);
        // Only the absolute case expects a path outside the scratch folder, so a prefix check
        // separates the fallback cases from it.
        const bool fallback = c.expected.startsWith(dir.Path());
        EXPECT_EQ(Xdg::ConfigHome(), fallback ? dir.Path() + "/.config" : c.expected);
        EXPECT_EQ(Xdg::CacheHome(), fallback ? dir.Path() + "/.cache" : c.expected);
        // The runtime folder has no fallback under HOME: an unusable value gives an empty string.
        EXPECT_EQ(Xdg::RuntimeDir(), fallback ? QString() : c.expected);
    }
}

TEST(XdgFolders, HomeFallsBackToTheUserDatabase) {
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // The expected value is the cleaned home from the passwd entry, matching what Home returns
    // when HOME is unset, empty or relative.
    const QString expected = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    // The cast makes the initializer list deduce const char* instead of failing on nullptr.
    for (const char* value : {static_cast<const char*>(nullptr), "", "not/absolute"}) {
        EnvironmentValue home("HOME", value);
        EXPECT_EQ(Xdg::Home(), expected);
    }
}

TEST(XdgFolders, UserDirsFileIsReadAsTheShellWould) {
    testsupport::ScratchFolder dir;
    const QByteArray home = QFile::encodeName(dir.Path() + "/home");
    const QByteArray config = QFile::encodeName(dir.Path() + "/config");
    EnvironmentValue h("HOME", home.constData());
    EnvironmentValue c("XDG_CONFIG_HOME", config.constData());
    ASSERT_TRUE(QDir().mkpath(dir.Path() + "/config"));
    // The config folder exists but the file does not, so every lookup must come back empty.
    EXPECT_EQ(Xdg::UserDir("DESKTOP"), QString()) << "no file";

    // The lines follow the shell-assignment form: quoted values, $HOME expansion, comments, a
    // repeated key and escaped quotes.
    ASSERT_TRUE(fstest::WriteFile(dir.Path() + "/config/user-dirs.dirs",
                                  "# written by xdg-user-dirs-update\n"
                                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                  "XDG_DOWNLOAD_DIR=\"/data/Downloads\"\n"
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                  "XDG_MUSIC_DIR=\"$HOME/\"\n"
                                  "XDG_PICTURES_DIR=\"$HOMEPICS\"\n"
                                  "XDG_VIDEOS_DIR=\"$HOME/My \\\"Films\\\"\"\n"
                                  "#XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
                                  "XDG_PUBLICSHARE_DIR=\"Public\"\n"));
    const QString h2 = dir.Path() + "/home";
    struct Case {
        const char* name;
        QString expected;
    };
    // A lower-case name must find the same entry as its upper-case form.
    const Case cases[] = {
        {"DESKTOP", h2 + "/Desktop"},
        {"desktop", h2 + "/Desktop"},
        {"DOWNLOAD", "/data/Downloads"},
        {"DOCUMENTS", h2 + "/Papers"},      // a later line wins
        {"MUSIC", QString()},               // set to the home folder: switched off
        {"PICTURES", QString()},            // "$HOMEPICS" is not $HOME, and not absolute
        {"VIDEOS", h2 + "/My \"Films\""},   // backslash escapes
        {"TEMPLATES", QString()},           // commented out
        {"PUBLICSHARE", QString()},         // relative
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Xdg::UserDir(k.name), k.expected);
    }
}
