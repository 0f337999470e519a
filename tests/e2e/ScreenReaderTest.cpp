// The real program as a screen reader finds it: on its own desktop with an
// accessibility bus (at-spi2-core's bus launcher in the private session), its
// tree read over AT-SPI by a small pyatspi script, and its controls used
// through it.
#include "AccessibleReader.h"
#include "ProgramFixture.h"
#include "support/Desktop.h"

#include "framework/core/FolderItem.h"
#include "model/AppState.h"
#include "model/FoldersCatalog.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("Veilnest");

// One node of the tree as the script reports it.
struct Node {
    QString path;
    QString role;
    QString name;
    QString description;
    QStringList states;
    QStringList actions;
    std::optional<QString> text;

    bool Has(const char* state) const { return states.contains(QString::fromLatin1(state)); }
};

class ScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(busFolder.isValid());
        const QString problem = desktop.Start(busFolder.path());
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        accessible.emplace(desktop);
        const QString down = accessible->Start();
        ASSERT_TRUE(down.isEmpty()) << down.toStdString();
    }

    void TearDown() override {
        if (HasFailure()) {
            const QString picture = QDir::currentPath() + QStringLiteral("/e2e-ScreenReader.png");
            desktop.Screenshot(picture);
            std::fprintf(stderr, "The screen at the failure: %s\n", qPrintable(picture));
        }
        accessible.reset();
    }

    // Folders in the scratch folder, listed in a catalog as an earlier run
    // would leave it, with the launch password when one is given.
    void WriteCatalog(const QStringList& names, const QString& password = {}) {
        AppState writer;
        for (const QString& name : names) {
            ASSERT_TRUE(QDir().mkpath(scratch.FilePath(name)));
            writer.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(scratch.FilePath(name))));
        }
        writer.RequirePassword = !password.isEmpty();
        writer.Password = password.isEmpty() ? QString() : LaunchPassword::Hash(password);
        ASSERT_TRUE(FoldersManagement::SetFoldersInfo());
    }

    // Starts the program as a reader finds it and waits for its first window.
    // `environment` adds to what the program is started with.
    void Launch(QProcessEnvironment environment = {}) {
        program.emplace(desktop);
        environment.insert(e2e::AccessibleReader::Environment());
        ASSERT_TRUE(program->Start(environment));
        ASSERT_TRUE(desktop.WaitForWindow(kTitle, program->ProcessId())) << program->Output().toStdString();
    }

    // Runs the script; its output, or nullopt (with the reason in `failure`).
    std::optional<QString> Script(const QStringList& arguments) {
        std::optional<QString> out = accessible->Run(program->ProcessId(), arguments);
        if (!out) failure = accessible->Failure();
        return out;
    }

    std::vector<Node> Tree() {
        std::vector<Node> nodes;
        const auto out = Script({QStringLiteral("tree")});
        if (!out) {
            ADD_FAILURE() << "reading the tree failed: " << failure.toStdString();
            return nodes;
        }
        for (const QString& line : out->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            Node node{o[QStringLiteral("path")].toString(),
                      o[QStringLiteral("role")].toString(),
                      o[QStringLiteral("name")].toString(),
                      o[QStringLiteral("description")].toString(),
                      {},
                      {},
                      std::nullopt};
            for (const auto& s : o[QStringLiteral("states")].toArray()) node.states << s.toString();
            for (const auto& a : o[QStringLiteral("actions")].toArray()) node.actions << a.toString();
            if (o[QStringLiteral("text")].isString()) node.text = o[QStringLiteral("text")].toString();
            nodes.push_back(node);
        }
        return nodes;
    }

    static const Node* Find(const std::vector<Node>& nodes, const QString& role, const QString& name) {
        for (const Node& node : nodes) {
            if (node.role == role && node.name == name) return &node;
        }
        return nullptr;
    }

    bool Do(const QString& role, const QString& name, const QString& action) {
        return Script({QStringLiteral("do"), role, name, action}).has_value();
    }

    QString failure;
    testsupport::ScratchFolder scratch;
    QTemporaryDir busFolder;
    e2e::Desktop desktop;
    std::optional<e2e::AccessibleReader> accessible;
    std::optional<e2e::RunningProgram> program;
};

TEST_F(ScreenReaderTest, AReaderHearsTheNamesRolesAndStatesAndUsesTheControls) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({QStringLiteral("Projects"), QStringLiteral("Letters")}));
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    const e2e::StandInOpener opener(records.path());
    ASSERT_TRUE(opener.Make());
    QProcessEnvironment withOpener;
    withOpener.insert(QStringLiteral("PATH"), opener.Path());
    ASSERT_NO_FATAL_FAILURE(Launch(withOpener));

    std::vector<Node> tree = Tree();
    ASSERT_FALSE(tree.empty());
    for (const Node& node : tree) {
        const bool usable = node.Has("focusable") || !node.actions.isEmpty();
        EXPECT_FALSE(usable && node.name.trimmed().isEmpty()) << "nameless: " << node.path.toStdString();
    }
    EXPECT_TRUE(Find(tree, QStringLiteral("frame"), kTitle));
    const Node* list = Find(tree, QStringLiteral("list"), QStringLiteral("Items"));
    ASSERT_NE(list, nullptr);
    const Node* projects = Find(tree, QStringLiteral("list item"), QStringLiteral("Projects"));
    const Node* letters = Find(tree, QStringLiteral("list item"), QStringLiteral("Letters"));
    ASSERT_TRUE(projects && letters);
    EXPECT_TRUE(projects->Has("selected"));
    EXPECT_FALSE(letters->Has("selected"));
    EXPECT_EQ(projects->description, "Visible");
    EXPECT_TRUE(Find(tree, QStringLiteral("push button"), QStringLiteral("Reveal Item in Finder")));
    EXPECT_TRUE(Find(tree, QStringLiteral("push button"), QStringLiteral("Add Items")));
    EXPECT_TRUE(Find(tree, QStringLiteral("push button"), QStringLiteral("Remove")));
    const Node* toggle = Find(tree, QStringLiteral("check box"), QStringLiteral("Visible"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->Has("checked"));
    const Node* preview = Find(tree, QStringLiteral("image"), QStringLiteral("Projects"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text.value_or("<none>"), "Projects\nNo Items");
    const Node* triangle = Find(tree, QStringLiteral("push button"), QStringLiteral("Show item info"));
    ASSERT_NE(triangle, nullptr);
    EXPECT_TRUE(triangle->Has("collapsed"));

    // The reader opens the item info and reads the table.
    ASSERT_TRUE(Do(QStringLiteral("push button"), QStringLiteral("Show item info"), QStringLiteral("Press")))
        << failure.toStdString();
    const QString where = QStringLiteral("Where: ") + scratch.Path();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        for (const Node& node : Tree()) {
            if (node.role == QStringLiteral("label") && node.text && node.text->contains(where)) return true;
        }
        return false;
    })) << "the info table's text";

    // The reader's toggle hides the item; the switch and the row say so.
    ASSERT_TRUE(Do(QStringLiteral("check box"), QStringLiteral("Visible"), QStringLiteral("Toggle"))) << failure.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QFileInfo::exists(scratch.FilePath(QStringLiteral(".Projects"))); }));
    tree = Tree();
    ASSERT_TRUE(Find(tree, QStringLiteral("check box"), QStringLiteral("Visible")));
    EXPECT_FALSE(Find(tree, QStringLiteral("check box"), QStringLiteral("Visible"))->Has("checked"));
    ASSERT_TRUE(Find(tree, QStringLiteral("list item"), QStringLiteral("Projects")));
    EXPECT_EQ(Find(tree, QStringLiteral("list item"), QStringLiteral("Projects"))->description, "Invisible");

    // The reader's default action on the other row opens its item, as a
    // double-click does: the row is selected, and the desktop's opener is
    // handed the item.
    const Node* other = Find(tree, QStringLiteral("list item"), QStringLiteral("Letters"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->actions.value(0), "Press") << other->actions.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(Do(QStringLiteral("list item"), QStringLiteral("Letters"), QStringLiteral("Press"))) << failure.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().isEmpty(); })) << program->Output().toStdString();
    EXPECT_EQ(opener.Opened().constFirst().section(QLatin1Char(' '), 0, 0),
              QUrl::fromLocalFile(scratch.FilePath(QStringLiteral("Letters"))).toString(QUrl::FullyEncoded));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::vector<Node> now = Tree();
        const Node* row = Find(now, QStringLiteral("list item"), QStringLiteral("Letters"));
        return row != nullptr && row->Has("selected");
    }));

    // The preferences, opened from the menu as a reader does: a page tab for each pane.
    ASSERT_TRUE(Do(QStringLiteral("menu item"), QStringLiteral("Preferences..."), QStringLiteral("Press")))
        << failure.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::vector<Node> now = Tree();
        const Node* general = Find(now, QStringLiteral("page tab"), QStringLiteral("General"));
        return general != nullptr && general->Has("selected") &&
               Find(now, QStringLiteral("page tab"), QStringLiteral("Updates")) != nullptr;
    }));

    program->Signal(SIGTERM);
    EXPECT_TRUE(program->Ended()) << program->Output().toStdString();
}

// Items chosen in the open dialog that the list refuses, one after another,
// while a reader reads the whole tree over and over: the refusal's alert
// comes once the dialog has gone, and the program stays up.
TEST_F(ScreenReaderTest, RefusedAddsWhileAReaderReadsTheWholeTreeLeaveTheProgramUp) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({QStringLiteral("Projects")}));
    ASSERT_NO_FATAL_FAILURE(Launch());
    const auto main = desktop.WaitForWindow(kTitle, program->ProcessId());
    ASSERT_TRUE(main);

    QProcess reader;
    testsupport::DieWithParent(reader);
    reader.setProcessEnvironment(desktop.Environment());
    reader.start(e2e::AccessibleReader::Python(), {QStringLiteral(VEILNEST_ACCESSIBLE_TREE_SCRIPT), QString::number(program->ProcessId()),
                          QStringLiteral("read-on")});
    ASSERT_TRUE(reader.waitForStarted(testsupport::kChildWaitMs));
    // The passes the reader finished since the last look.
    const auto passes = [&] {
        reader.waitForReadyRead(0);
        return reader.readAllStandardOutput().count('\n');
    };
    qsizetype read = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (read += passes()) > 0; }))
        << "the reader read nothing: " << reader.readAllStandardError().toStdString();

    const QString listed = scratch.FilePath(QStringLiteral("Projects"));
    for (int add = 0; add < 12; ++add) {
        SCOPED_TRACE(add);
        ASSERT_TRUE(Do(QStringLiteral("push button"), QStringLiteral("Add Items"), QStringLiteral("Press")))
            << failure.toStdString();
        const auto dialog = desktop.WaitForOtherWindow(program->ProcessId(), *main);
        ASSERT_TRUE(dialog) << program->Output().toStdString();
        ASSERT_TRUE(desktop.TypeText(*dialog, listed));
        ASSERT_TRUE(desktop.TypeUntilGone(*dialog, {QStringLiteral("Return")})) << program->Output().toStdString();
        const auto alert = desktop.WaitForOtherWindow(program->ProcessId(), *main);
        ASSERT_TRUE(alert) << "the refusal's alert\n" << program->Output().toStdString();
        ASSERT_TRUE(program->Running()) << program->Output().toStdString();
        ASSERT_TRUE(desktop.TypeUntilGone(*alert, {QStringLiteral("Return")})) << program->Output().toStdString();
        read += passes();
    }
    ASSERT_TRUE(program->Running()) << program->Output().toStdString();
    EXPECT_GT(read + passes(), 2) << "the reader kept reading";
    testsupport::StopProcess(reader);

    program->Signal(SIGTERM);
    ASSERT_TRUE(program->Ended()) << program->Output().toStdString();
    EXPECT_TRUE(program->EndedNormally()) << program->Output().toStdString();
}

// The launch password prompt is a dialog whose field says what it asks for;
// the About window, opened from the menu as a reader does, a dialog whose
// name and line of purpose are read as text.
TEST_F(ScreenReaderTest, ThePasswordPromptAndTheAboutWindowReadAsTheyShow) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({QStringLiteral("Projects")}, QStringLiteral("sesame")));
    ASSERT_NO_FATAL_FAILURE(Launch());
    std::vector<Node> prompt;
    const QString asked = QStringLiteral("Please enter the password:");
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        prompt = Tree();
        return Find(prompt, QStringLiteral("password text"), asked) != nullptr;
    })) << "a password field named by its prompt";
    EXPECT_TRUE(Find(prompt, QStringLiteral("dialog"), kTitle));
    EXPECT_TRUE(Find(prompt, QStringLiteral("password text"), asked)->Has("focused"));
    program->Signal(SIGTERM);
    ASSERT_TRUE(program->Ended()) << program->Output().toStdString();

    ASSERT_NO_FATAL_FAILURE(WriteCatalog({QStringLiteral("Projects")}));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(Do(QStringLiteral("menu item"), QStringLiteral("About Veilnest"), QStringLiteral("Press")))
        << failure.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::vector<Node> now = Tree();
        return Find(now, QStringLiteral("dialog"), QStringLiteral("About Veilnest")) != nullptr &&
               Find(now, QStringLiteral("label"), QStringLiteral("Veilnest")) != nullptr &&
               Find(now, QStringLiteral("label"), QStringLiteral("Hide and show folders and files")) != nullptr;
    })) << "the About window's name and line of purpose";

    program->Signal(SIGTERM);
    EXPECT_TRUE(program->Ended()) << program->Output().toStdString();
}

// A reader's Toggle on "Require password", which brings up the sheet that
// asks for the new password, is answered while the sheet is up: the reader
// is not held until the sheet goes. And a reader acts only where a click
// could: while an alert is up, its Press on "About Veilnest" does nothing,
// neither then nor once the alert has gone.
TEST_F(ScreenReaderTest, AReadersToggleIsAnsweredWhileItsSheetIsUpAndAMenuCommandBehindAnAlertDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({QStringLiteral("Projects")}));
    ASSERT_NO_FATAL_FAILURE(Launch());
    const auto main = desktop.WaitForWindow(kTitle, program->ProcessId());
    ASSERT_TRUE(main);

    ASSERT_TRUE(Do(QStringLiteral("check box"), QStringLiteral("Require password"), QStringLiteral("Toggle")))
        << "the reader's request went unanswered: " << failure.toStdString();
    const auto sheet = desktop.WaitForOtherWindow(program->ProcessId(), *main);
    ASSERT_TRUE(sheet) << "the new-password sheet\n" << program->Output().toStdString();
    ASSERT_TRUE(desktop.TypeUntilGone(*sheet, {QStringLiteral("Escape")})) << program->Output().toStdString();

    // A hidden item can't be removed: the alert that says so.
    ASSERT_TRUE(Do(QStringLiteral("check box"), QStringLiteral("Visible"), QStringLiteral("Toggle"))) << failure.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QFileInfo::exists(scratch.FilePath(QStringLiteral(".Projects"))); }));
    ASSERT_TRUE(Do(QStringLiteral("push button"), QStringLiteral("Remove"), QStringLiteral("Press"))) << failure.toStdString();
    const auto alert = desktop.WaitForOtherWindow(program->ProcessId(), *main);
    ASSERT_TRUE(alert) << "the alert\n" << program->Output().toStdString();

    const QString about = QStringLiteral("About Veilnest");
    ASSERT_TRUE(Do(QStringLiteral("menu item"), about, QStringLiteral("Press"))) << failure.toStdString();
    EXPECT_EQ(Find(Tree(), QStringLiteral("dialog"), about), nullptr) << "About came up behind the alert";
    ASSERT_TRUE(desktop.TypeUntilGone(*alert, {QStringLiteral("Return")})) << program->Output().toStdString();

    // A Press made after the alert has gone works, and what was pressed
    // behind it has had its turn by then.
    ASSERT_TRUE(Do(QStringLiteral("menu item"), QStringLiteral("Preferences..."), QStringLiteral("Press")))
        << failure.toStdString();
    std::vector<Node> tree;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        tree = Tree();
        return Find(tree, QStringLiteral("page tab"), QStringLiteral("General")) != nullptr;
    })) << "the preferences";
    EXPECT_EQ(Find(tree, QStringLiteral("dialog"), about), nullptr) << "About came up once the alert had gone";

    program->Signal(SIGTERM);
    EXPECT_TRUE(program->Ended()) << program->Output().toStdString();
}

}  // namespace
