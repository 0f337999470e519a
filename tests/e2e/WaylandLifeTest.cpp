// The real program on a Wayland desktop (weston, headless): it launches and
// shows its window, shows its items at launch and hides them again at a
// termination signal, ends with status 0, and a second copy hands over to
// the first. Nothing can type or click at a Wayland client from outside, so
// the program is driven by signals and launches, and watched through the
// compositor's scene graph and the files it leaves.
#include "ProgramFixture.h"

#include <csignal>

namespace {

using e2e::kTitle;

class WaylandLifeTest : public e2e::ProgramFixture {
protected:
    void SetUp() override {
        const QStringList missing = e2e::WaylandDesktop::MissingTools();
        // A developer's machine may lack them; the test script installs them.
        if (!missing.isEmpty() && qEnvironmentVariableIsEmpty("CI"))
            GTEST_SKIP() << "not installed: " << missing.join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(busFolder.isValid());
        const QString problem = desktop.Start(busFolder.path());
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    bool Launch(e2e::RunningProgram& program) {
        return program.Start() && desktop.WaitForWindow(kTitle, program.ProcessId());
    }

    e2e::WaylandDesktop desktop;
};

}  // namespace

TEST_F(WaylandLifeTest, ItemsShownAtLaunchAreHiddenAgainAtATerminationSignal) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Alpha", "Beta"}));
    ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllInvisibleAtQuit"), true}}));
    // Where the window stood on a desktop that lets programs place windows;
    // here the compositor places it, and the place is kept for that desktop.
    const std::map<QString, qint32> place{{QStringLiteral("WinLeft"), 3000},  {QStringLiteral("WinTop"), -40},
                                          {QStringLiteral("WinWidth"), 700},  {QStringLiteral("WinHeight"), 520},
                                          {QStringLiteral("PrefsWinLeft"), 910}, {QStringLiteral("PrefsWinTop"), 75}};
    ASSERT_NO_FATAL_FAILURE(WriteNumbers(place));
    int runs = 0;
    for (const bool showAtLaunch : {false, true}) {
        SCOPED_TRACE(showAtLaunch ? "shown at launch" : "first run");
        ASSERT_NO_FATAL_FAILURE(WriteSettings({{QStringLiteral("AllVisibleAtOpen"), showAtLaunch}}));
        e2e::RunningProgram program(desktop);
        ASSERT_TRUE(Launch(program)) << "no window\n" << program.Output().toStdString();
        if (showAtLaunch) {
            EXPECT_TRUE(WaitFor([&] { return Shown(QStringLiteral("Alpha")) && Shown(QStringLiteral("Beta")); }))
                << "not shown at launch\n" << program.Output().toStdString();
        }
        program.Signal(SIGTERM);
        ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(program));
        EXPECT_TRUE(Hidden(QStringLiteral("Alpha")));
        EXPECT_TRUE(Hidden(QStringLiteral("Beta")));
        const plat::PreferenceDomain stored = StoredSettings();
        EXPECT_EQ(stored.Int32Value(QStringLiteral("LaunchedTimes")), ++runs) << "the settings were not saved";
        for (const auto& [key, value] : place) EXPECT_EQ(stored.Int32Value(key), value) << key.toStdString();
    }
}

TEST_F(WaylandLifeTest, ASecondCopyHandsOverToTheFirstAndTouchesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteCatalog({"Letters"}));
    e2e::RunningProgram first(desktop);
    ASSERT_TRUE(Launch(first)) << "no window\n" << first.Output().toStdString();
    const std::map<std::string, std::string> before = KeptFiles();

    e2e::RunningProgram second(desktop);
    ASSERT_TRUE(second.Start());
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(second));
    EXPECT_EQ(KeptFiles(), before) << "the second launch changed a file";
    EXPECT_TRUE(first.Running()) << first.Output().toStdString();
    EXPECT_TRUE(desktop.WaitForWindow(kTitle, first.ProcessId(), 0)) << "the first copy's window went";

    first.Signal(SIGTERM);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedWithStatusZero(first));
    EXPECT_EQ(StoredSettings().Int32Value(QStringLiteral("LaunchedTimes")), 1);
}
