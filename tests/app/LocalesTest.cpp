/*
 * Checks how the program's texts find their translations. With no table installed, each accessor
 * returns its English text. A loaded table file replaces texts by key and leaves the rest as they
 * are. The texts of each window, and the program's own messages, are found under their keys
 * wherever the user meets them, with a detail placed where the translation writes "%1". A table is
 * found for the user's language in the data folders. The last test checks the program's three file
 * types.
 */
#include "app/AboutBox.h"
#include "app/AppTexts.h"
#include "app/CreditsWindowTexts.h"
#include "app/EnterPasswordWindow.h"
#include "app/FileTypes.h"
#include "app/Locales.h"
#include "app/Passwordwindow.h"
#include "controls/WindowMenuItem.h"
#include "framework/core/Locale.h"
#include "framework/ui/Testing.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/AppSettings.h"
#include "prefswindow/PrefsWindowTexts.h"
#include "support/TestEnvironment.h"
#include "updatecheck/VCLocales.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

struct Constant {
    // Returns the current text, which is the table's entry for its key when one is installed, or
    // else the English.
    QString (*function)();
    const char* english;
};

// Each accessor beside the exact English it must return when the table is empty.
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
    // Installs an empty table, so no test's translation carries over into the next one.
    void TearDown() override { fw::Locale::InstallTable({}); }
};

// A text written beside the code that shows it, under the key translations
// have always used for it, and where the user meets it.
struct Shown {
    const char* key;
    // Every text shown where the key's text appears; an alert yields several, so a match among
    // them is enough.
    std::function<QStringList()> texts;
};

std::function<QStringList()> Said(QString (*text)()) {
    // Wraps a plain accessor into a one-element list.
    return [text] { return QStringList{text()}; };
}

// What the message that `show` opens says; it is answered with OK.
QStringList AlertTexts(const std::function<void()>& show) {
    QStringList texts;
    // Queued before show() runs, because show() returns only once the alert has been answered;
    // clicking OK ends the alert.
    fw::testing::AnswerNextModal([&](fw::testing::Modal& alert) {
        texts = alert.Texts();
        alert.Click(QStringLiteral("OK"));
    });
    show();
    return texts;
}

const Shown kWindowTexts[] = {
    {"PrefsWindow.kTitle", Said(PrefsWindowTexts::kTitle)},
    {"PrefsWindow.kGeneralButtonCaption", Said(PrefsWindowTexts::kGeneralButtonCaption)},
    {"PrefsWindow.kUpdatesButtonCaption", Said(PrefsWindowTexts::kUpdatesButtonCaption)},
    {"PrefsWindow.kMakeVisibleAtLaunch", Said(PrefsWindowTexts::kMakeVisibleAtLaunch)},
    {"PrefsWindow.kMakeInvisibleAtQuit", Said(PrefsWindowTexts::kMakeInvisibleAtQuit)},
    {"PrefsWindow.kDoubleClickVisible", Said(PrefsWindowTexts::kDoubleClickVisible)},
    {"PrefsWindow.kClearRecents", Said(PrefsWindowTexts::kClearRecents)},
    {"PrefsWindow.kClearRecentsExplanation", Said(PrefsWindowTexts::kClearRecentsExplanation)},
    {"PrefsWindow.kMakeInvisibleAlertMessage", Said(PrefsWindowTexts::kMakeInvisibleAlertMessage)},
    {"PrefsWindow.kMakeInvisibleAlertExplanation", Said(PrefsWindowTexts::kMakeInvisibleAlertExplanation)},
    {"PrefsWindow.kUIElementsAlert", Said(PrefsWindowTexts::kUIElementsAlert)},
    {"PrefsWindow.kOpenSystemPref", Said(PrefsWindowTexts::kOpenSystemPref)},
    {"PrefsWindow.kUIElementsWasDisabledAlert", Said(PrefsWindowTexts::kUIElementsWasDisabledAlert)},
    {"PrefsWindow.kEnableVersionCheckCaption", Said(PrefsWindowTexts::kEnableVersionCheckCaption)},
    {"PrefsWindow.kUpdateVersionCheckINFO", Said(PrefsWindowTexts::kUpdateVersionCheckINFO)},
    {"PrefsWindow.kCheckVersionButton", Said(PrefsWindowTexts::kCheckVersionButton)},
    {"PrefsWindow.kStatusTEXT", Said(PrefsWindowTexts::kStatusTEXT)},
    {"PrefsWindow.kLastCheckTEXT", Said(PrefsWindowTexts::kLastCheckTEXT)},
    {"PrefsWindow.kNeverCheckedTEXT", Said(PrefsWindowTexts::kNeverCheckedTEXT)},
    {"CreditsWindow.kSpecialThanks", Said(CreditsWindowTexts::kSpecialThanks)},
    {"CreditsWindow.kThanksRecipients", Said(CreditsWindowTexts::kThanksRecipients)},
    {"CreditsWindow.kBetaTestersMention", Said(CreditsWindowTexts::kBetaTestersMention)},
    {"VCLocales.kPreferencesWDUpdateFoundTEXT", Said(VCLocales::kPreferencesWDUpdateFoundTEXT)},
    {"Passwordwindow.kEnterPassword", [] { return QStringList{Passwordwindow::Instance()->StaticText1.Text()}; }},
    {"Passwordwindow.kExplainincorrect1", [] { return AlertTexts([] { Passwordwindow::Instance()->doIncorrect(); }); }},
    {"Passwordwindow.kExplainIncorrect2", [] { return AlertTexts([] { Passwordwindow::Instance()->doIncorrect(); }); }},
    {"Passwordwindow.kUnreadablePassword",
     [] { return AlertTexts([] { Passwordwindow::Instance()->doUnreadable(); }); }},
    {"Passwordwindow.kExplainUnreadable", [] { return AlertTexts([] { Passwordwindow::Instance()->doUnreadable(); }); }},
    {"EnterPasswordWindow.kEnterNewPassword",
     [] { return QStringList{EnterPasswordWindow::Instance()->StaticPassword.Text()}; }},
    {"EnterPasswordWindow.kReenter",
     [] {
         const auto sheet = EnterPasswordWindow::Instance();
         // Typing a first entry and pushing OK moves the sheet on to its second question, whose
         // text is read next.
         sheet->PasswordFLD.SetText(QStringLiteral("first"));
         sheet->OkBtn.Push();
         return QStringList{sheet->StaticPassword.Text()};
     }},
    {"AboutBox.kTITLE", [] { return QStringList{AboutBox::Instance()->Title()}; }},
    {"WindowMenuItem.kMinimizeWindow", [] { return QStringList{WindowMenuItem().WindowMinimizeWindow()->Text()}; }},
    {"WindowMenuItem.kZoomWindow", [] { return QStringList{WindowMenuItem().WindowZoomWindow()->Text()}; }},
    {"WindowMenuItem.kBringAllToFront", [] { return QStringList{WindowMenuItem().WindowBringAllToFront()->Text()}; }},
    {"WindowMenuItem.kIconizeWindow", Said(WindowMenuItem::kIconizeWindow)},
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
    // One entry per line, a key and a tab and then the text. The comment line and the line without
    // a tab don't stop the load from succeeding. The "\\n" puts a backslash and an n into the
    // file.
    file.write("# Italiano\nLocales.kCancel\tAnnulla\nLocales.KLanguage\tItalian\n"
               "Locales.kMenuHelp\tAiuto\\nin linea\nnot a line\n");
    file.close();
    ASSERT_TRUE(fw::Locale::LoadTableFile(path));
    EXPECT_EQ(Locales::kCancel(), QStringLiteral("Annulla"));
    EXPECT_EQ(Locales::KLanguage(), QStringLiteral("Italian"));
    // The loader turns the backslash-n sequence into a real line break.
    EXPECT_EQ(Locales::kMenuHelp(), QStringLiteral("Aiuto\nin linea"));
    // A key the table lacks keeps its English text.
    EXPECT_EQ(Locales::kMENUFile(), QStringLiteral("&File"));
    // A table that can't be read leaves the one in use.
    EXPECT_FALSE(fw::Locale::LoadTableFile(dir.FilePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(Locales::kCancel(), QStringLiteral("Annulla"));
}

// The main window's texts are written in one source of their own; a
// translation still finds each under "MainWindow.<name>".
TEST_F(LocalesTest, TheMainWindowsTextsAreTranslatedUnderTheWindowsKeys) {
    // Only three keys are installed, so the other texts of the window stay in English.
    fw::Locale::InstallTable({{QStringLiteral("MainWindow.kTitle"), QStringLiteral("Velonido")},
                              {QStringLiteral("MainWindow.kAddItems"), QStringLiteral("Aggiungi")},
                              {QStringLiteral("MainWindow.kWhere"), QStringLiteral("Dove:")}});
    EXPECT_EQ(MainWindowTexts::kTitle(), QStringLiteral("Velonido"));
    EXPECT_EQ(MainWindowTexts::kAddItems(), QStringLiteral("Aggiungi"));
    EXPECT_EQ(MainWindowTexts::kWhere(), QStringLiteral("Dove:"));
    EXPECT_EQ(MainWindowTexts::kSize(), QStringLiteral("Size:"));
    EXPECT_EQ(MainWindowTexts::kEmptyListPrompt(),
              QStringLiteral("Choose the files and folders you want to hide using the \u2018+\u2019 button or "
                             "dragging them on the list."));
}

// Each window's texts are written in a source, not in the window's header; a
// translation still reaches each under the key it always had, and the user
// meets it where the English stood.
TEST_F(LocalesTest, EachWindowsTextsAreTranslatedUnderTheirOldKeys) {
    for (const Shown& text : kWindowTexts) {
        SCOPED_TRACE(text.key);
        // The key wrapped in guillemets, for example «AboutBox.kTITLE», which is unique to each
        // key and can't match an English text by chance.
        const QString translated = QStringLiteral("\u00AB%1\u00BB").arg(QLatin1String(text.key));
        // Each round installs a table holding only this key, replacing the previous round's table.
        fw::Locale::InstallTable({{QLatin1String(text.key), translated}});
        const QStringList shown = text.texts();
        // The shown texts are joined in the failure message so that a miss shows what appeared
        // instead.
        EXPECT_TRUE(shown.contains(translated)) << shown.join(QLatin1Char('|')).toStdString();
    }
}

// Messages the program adds of its own are found under their owner's name as
// every other text is; a detail goes where the translation puts its "%1".
TEST_F(LocalesTest, TheProgramsOwnMessagesAreTranslatedUnderTheirOwnersKeys) {
    const Shown messages[] = {
        {"App.kAddedItemsNotKept", Said(AppTexts::kAddedItemsNotKept)},
        {"AppSettings.kListNotSaved",
         [] { return QStringList{AppSettings::CatalogSaveFailure(std::runtime_error("the disk is full"))}; }},
        {"MainWindow.kParentLockedExplain1", Said(MainWindowTexts::kParentLockedExplain1)},
        {"MainWindow.kNotShownInFileManager", Said(MainWindowTexts::kNotShownInFileManager)},
        {"MainWindow.kNoFileManagerExplain", Said(MainWindowTexts::kNoFileManagerExplain)},
        {"VCLocales.kNotWebAddress", Said(VCLocales::kNotWebAddress)},
    };
    for (const Shown& text : messages) {
        SCOPED_TRACE(text.key);
        const QString translated = QStringLiteral("\u00AB%1\u00BB").arg(QLatin1String(text.key));
        // The table's text ends in " %1", so a message that carries a detail puts it after the
        // translated words.
        fw::Locale::InstallTable({{QLatin1String(text.key), translated + QStringLiteral(" %1")}});
        const QStringList shown = text.texts();
        ASSERT_EQ(shown.size(), 1);
        // Only the prefix is checked, so the case passes whether or not a detail fills the "%1".
        EXPECT_TRUE(shown[0].startsWith(translated + QLatin1Char(' '))) << shown[0].toStdString();
    }
    fw::Locale::InstallTable({});
    // With no table, the detail follows the English after a colon: "…could not be saved: the disk
    // is full".
    EXPECT_EQ(AppSettings::CatalogSaveFailure(std::runtime_error("the disk is full")),
              QStringLiteral("The list of items could not be saved: the disk is full"));
}

TEST_F(LocalesTest, TranslationsAreFoundForTheUserLanguageInTheDataFolders) {
    // The test environment sets XDG_DATA_HOME, and translations are looked for under
    // veilnest/translations there.
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/veilnest/translations");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/da.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Locales.kMENUFileQuit\tAfslut\n");
    file.close();
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "da_DK.UTF-8");
    // The encoding suffix is dropped from LC_ALL, leaving "da_DK".
    EXPECT_EQ(fw::Locale::UserLanguage(), QStringLiteral("da_DK"));
    EXPECT_TRUE(Locales::LoadTranslations());  // da_DK is missing, da is taken
    EXPECT_EQ(Locales::kMENUFileQuit(), QStringLiteral("Afslut"));
    qputenv("LC_ALL", "C");
    // isNull tells an unset LC_ALL apart from an empty one, so the variable is unset again only if
    // it was unset before.
    if (saved.isNull()) qunsetenv("LC_ALL"); else qputenv("LC_ALL", saved);
}

TEST(FileTypes, TheThreeTypesOfTheProgram) {
    // Initialises the types before any accessor reads them.
    FileTypes::_Initialize();
    const auto& prefs = FileTypes::pApplicationPrefs();
    EXPECT_EQ(prefs.Name, QStringLiteral("application/prefs"));
    EXPECT_EQ(prefs.ExtensionList(), (QStringList{".prefs", ".pref", ".inf"}));
    EXPECT_EQ(prefs.MacType, QStringLiteral("pref"));
    EXPECT_EQ(prefs.MacCreator, QStringLiteral("VNST"));
    EXPECT_EQ(FileTypes::pSpecialAny().Name, QStringLiteral("special/any"));
    // The "any" type lists no extensions.
    EXPECT_TRUE(FileTypes::pSpecialAny().ExtensionList().isEmpty());
    const auto& application = FileTypes::pSpecialApplication();
    EXPECT_EQ(application.MacType, QStringLiteral("APPL"));
    // Matching ignores the case of the extension, but a name made of the extension alone, like
    // ".app", does not match.
    EXPECT_TRUE(application.Matches(QStringLiteral("Tool.APP")));
    EXPECT_FALSE(application.Matches(QStringLiteral(".app")));
    EXPECT_FALSE(application.Matches(QStringLiteral("notes.txt")));
}
