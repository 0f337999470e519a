// The xdg-activation request, made against a stand-in compositor
// (fake_activation_compositor) on a socket of the test's own: what the token
// request carries, and what comes back when the compositor can't help.
#include "platform/ActivationToken.h"

#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <wayland-client.h>

namespace {

class FakeCompositor {
public:
    ~FakeCompositor() {
        if (mDisplay != nullptr) wl_display_disconnect(mDisplay);
        testsupport::StopProcess(mProcess);
    }

    // Starts it and connects to it; false when either failed.
    bool Start(const QStringList& options) {
        static int started = 0;
        const QString socket =
            QStringLiteral("veilnest-test-wayland-%1-%2").arg(QCoreApplication::applicationPid()).arg(++started);
        testsupport::DieWithParent(mProcess);
        mProcess.start(QStringLiteral(FAKE_ACTIVATION_COMPOSITOR_PATH), QStringList{socket} + options);
        if (!mProcess.waitForStarted(testsupport::kChildWaitMs) || testsupport::ReadLine(mProcess) != "ready") return false;
        mDisplay = wl_display_connect(socket.toLocal8Bit().constData());
        return mDisplay != nullptr;
    }

    wl_display* Display() const { return mDisplay; }
    // What the compositor was asked at the last commit.
    QString Commit() { return NextLine(); }
    // What it says next.
    QString NextLine() { return QString::fromLatin1(testsupport::ReadLine(mProcess)).trimmed(); }

private:
    QProcess mProcess;
    wl_display* mDisplay = nullptr;
};

TEST(ActivationTokenTest, TheCompositorsTokenComesBackWithTheUsersInputOnItsSeat) {
    const struct {
        const char* name;
        QStringList options;
        bool seat;
    } cases[] = {
        {"a compositor with a seat", {}, true},
        // The platform can't be asked for a serial it has no seat for.
        {"a compositor without a seat", {QStringLiteral("--no-seat")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositor compositor;
        ASSERT_TRUE(compositor.Start(c.options));
        int serialAsked = 0;
        const auto serial = [&serialAsked] {
            ++serialAsked;
            return std::uint32_t(4242);
        };
        EXPECT_EQ(plat::RequestXdgActivationToken(compositor.Display(), nullptr, serial), QStringLiteral("token-1"));
        EXPECT_EQ(compositor.Commit(), c.seat ? QStringLiteral("commit serial=4242 seat=1 surface=0")
                                              : QStringLiteral("commit serial=0 seat=0 surface=0"));
        EXPECT_EQ(serialAsked, c.seat ? 1 : 0);
        // A token serves one request: the next one asks again.
        EXPECT_EQ(plat::RequestXdgActivationToken(compositor.Display(), nullptr, serial), QStringLiteral("token-2"));
        // No input yet: the request goes without a serial.
        EXPECT_EQ(plat::RequestXdgActivationToken(compositor.Display(), nullptr, [] { return std::uint32_t(0); }),
                  QStringLiteral("token-3"));
        compositor.Commit();
        EXPECT_EQ(compositor.Commit(), QStringLiteral("commit serial=0 seat=0 surface=0"));
    }
}

TEST(ActivationTokenTest, NoTokenWhereTheCompositorGivesNoneAndNoWaitForOne) {
    const struct {
        const char* name;
        QStringList options;
    } cases[] = {
        {"no xdg-activation", {QStringLiteral("--no-activation")}},
        {"a request never answered", {QStringLiteral("--silent")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositor compositor;
        ASSERT_TRUE(compositor.Start(c.options));
        bool serialAsked = false;
        EXPECT_EQ(plat::RequestXdgActivationToken(compositor.Display(), nullptr,
                                                  [&serialAsked] {
                                                      serialAsked = true;
                                                      return std::uint32_t(7);
                                                  }),
                  QString());
        // The connection is still good for the rest of the program.
        EXPECT_GE(wl_display_roundtrip(compositor.Display()), 0);
        if (c.options.contains(QStringLiteral("--silent"))) {
            // Given up after a few round trips (the one above sent what the
            // request left), not after a time.
            EXPECT_TRUE(compositor.Commit().startsWith(QStringLiteral("commit ")));
            const QRegularExpressionMatch given =
                QRegularExpression(QStringLiteral("^unanswered after (\\d+) round trips$")).match(compositor.NextLine());
            ASSERT_TRUE(given.hasMatch());
            EXPECT_GE(given.captured(1).toInt(), 1);
            EXPECT_LE(given.captured(1).toInt(), 3);
        }
        EXPECT_EQ(serialAsked, !c.options.contains(QStringLiteral("--no-activation")));
    }
}

TEST(ActivationTokenTest, WithoutADisplayThereIsNoToken) {
    // The test programs run on the offscreen platform, as the program does
    // without a desktop.
    EXPECT_TRUE(plat::TokenForUserAction().IsEmpty());
    EXPECT_EQ(plat::RequestXdgActivationToken(nullptr, nullptr, {}), QString());
}

}  // namespace
