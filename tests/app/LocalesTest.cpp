#include "app/FileTypes.h"
#include "app/Locales.h"
#include "framework/core/Locale.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Constant {
    QString (*function)();
    const char* english;
};

const Constant kLocales[] = {
    {Locales::kMENUFile, "&File"},
    {Locales::kMENUFileReveal, "Reveal Item in Finder"},
    {Locales::kmenufilegetinfo, "Item Info"},
    {Locales::kmenufileUpdateinfo, "Update Item Info"},
    {Locales::kMENUFileClose, "Close"},
    {Locales::kMENUFileQuit, "Quit"},
    {Locales::kmenuedit, "&Edit"},
    {Locales::kmenueditcut, "Cut"},
    {Locales::kmenueditcopy, "Copy"},
    {Locales::kmenueditpaste, "Paste"},
    {Locales::kmenueditclear, "Clear"},
    {Locales::kMenuWindow, "&Window"},
    {Locales::kMENUApple, "About Veilnest"},
    {Locales::KMenuCheckForUpdates, "Check for Updates"},
    {Locales::KPreferences, "Preferences..."},
    {Locales::kMenuVisitDranul, "Visit Dranul"},
    {Locales::kCancel, "Cancel"},
    {Locales::KLanguage, "English"},
    {Locales::kMenuHelp, "&Help"},
    {Locales::kMenuSupport, "Veilnest Help"},
};

class LocalesTest : public ::testing::Test {
protected:
    void TearDown() override { fw::Locale::InstallTable({}); }
};

}  // namespace

TEST_F(LocalesTest, WithoutATranslationEveryConstantIsItsEnglishText) {
    fw::Locale::InstallTable({});
    for (const auto& c : kLocales) EXPECT_EQ(c.function(), QString::fromLatin1(c.english));
    // Three full stops, not an ellipsis character.
    EXPECT_EQ(Locales::KPreferences().size(), 14);
}

TEST_F(LocalesTest, ATranslationFileReplacesTextsByKeyAndLeavesTheRest) {
    testsupport::ScratchFolder dir;
    const QString path = dir.FilePath(QStringLiteral("it.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Italiano\nLocales.kCancel\tAnnulla\nLocales.KLanguage\tItalian\n"
               "Locales.kMenuHelp\tAiuto\\nin linea\nnot a line\n");
    file.close();
    ASSERT_TRUE(fw::Locale::LoadTableFile(path));
    EXPECT_EQ(Locales::kCancel(), QStringLiteral("Annulla"));
    EXPECT_EQ(Locales::KLanguage(), QStringLiteral("Italian"));
    EXPECT_EQ(Locales::kMenuHelp(), QStringLiteral("Aiuto\nin linea"));
    EXPECT_EQ(Locales::kMENUFile(), QStringLiteral("&File"));
    // A table that can't be read leaves the one in use.
    EXPECT_FALSE(fw::Locale::LoadTableFile(dir.FilePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(Locales::kCancel(), QStringLiteral("Annulla"));
}

TEST_F(LocalesTest, TranslationsAreFoundForTheUserLanguageInTheDataFolders) {
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/veilnest/translations");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/da.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Locales.kMENUFileQuit\tAfslut\n");
    file.close();
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "da_DK.UTF-8");
    EXPECT_EQ(fw::Locale::UserLanguage(), QStringLiteral("da_DK"));
    EXPECT_TRUE(Locales::LoadTranslations());  // da_DK is missing, da is taken
    EXPECT_EQ(Locales::kMENUFileQuit(), QStringLiteral("Afslut"));
    qputenv("LC_ALL", "C");
    if (saved.isNull()) qunsetenv("LC_ALL"); else qputenv("LC_ALL", saved);
}

TEST(FileTypes, TheThreeTypesOfTheProgram) {
    FileTypes::_Initialize();
    const auto& prefs = FileTypes::pApplicationPrefs();
    EXPECT_EQ(prefs.Name, QStringLiteral("application/prefs"));
    EXPECT_EQ(prefs.ExtensionList(), (QStringList{".prefs", ".pref", ".inf"}));
    EXPECT_EQ(prefs.MacType, QStringLiteral("pref"));
    EXPECT_EQ(prefs.MacCreator, QStringLiteral("VNST"));
    EXPECT_EQ(FileTypes::pSpecialAny().Name, QStringLiteral("special/any"));
    EXPECT_TRUE(FileTypes::pSpecialAny().ExtensionList().isEmpty());
    const auto& application = FileTypes::pSpecialApplication();
    EXPECT_EQ(application.MacType, QStringLiteral("APPL"));
    EXPECT_TRUE(application.Matches(QStringLiteral("Tool.APP")));
    EXPECT_FALSE(application.Matches(QStringLiteral(".app")));
    EXPECT_FALSE(application.Matches(QStringLiteral("notes.txt")));
}
