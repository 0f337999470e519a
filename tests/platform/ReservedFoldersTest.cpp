/*
 * Checks plat::ReservedFolders::Folders, which maps a domain and a kind of folder to a list of
 * paths. In the user domain the paths come from HOME, the user-dirs.dirs file and the XDG
 * variables, and these are read again at each call. The system and local domains give fixed system
 * paths, some domains give nothing, and /tmp is never in any domain's Library or System list.
 * kDomains is also checked for its values and their order.
 */
#include "support/FileSystemTestSupport.h"
#include "support/HomeScope.h"
#include "platform/ReservedFolders.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace rf = plat::ReservedFolders;
using rf::Domain;
using rf::Kind;

namespace {

// Points HOME and the XDG variables at a fresh folder for one test.
class ReservedFoldersTest : public ::testing::Test {
protected:
    testsupport::HomeScope home;
    QString Home() const { return home.Home(); }
    QString In(const char* relative) const { return home.In(QString::fromUtf8(relative)); }
};

}  // namespace

TEST_F(ReservedFoldersTest, UserFoldersFallBackToTheirUsualNames) {
    // Two folders are named unlike their kind: Movies falls back to Videos and Sites to
    // public_html, all under HOME.
    const struct {
        Kind kind;
        const char* path;
    } cases[] = {
        {Kind::Desktop, "Desktop"},     {Kind::Public, "Public"},       {Kind::Documents, "Documents"},
        {Kind::Movies, "Videos"},       {Kind::Music, "Music"},         {Kind::Pictures, "Pictures"},
        {Kind::Sites, "public_html"},   {Kind::Downloads, "Downloads"}, {Kind::Templates, "Templates"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rf::Folders(Domain::User, c.kind), QStringList{In(c.path)}) << c.path;
    }
    // CurrentUser in the user domain is HOME itself.
    EXPECT_EQ(rf::Folders(Domain::User, Kind::CurrentUser), QStringList{Home()});
}

TEST_F(ReservedFoldersTest, UserDirsFileAndEnvironmentAreReadAtEachCall) {
    // $HOME in the file is expanded to the test's home, and an absolute path is used as written.
    ASSERT_TRUE(fstest::WriteFile(In(".config/user-dirs.dirs"),
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_VIDEOS_DIR=\"/films\"\n"));
    EXPECT_EQ(rf::Folders(Domain::User, Kind::Documents), QStringList{In("Papers")});
    EXPECT_EQ(rf::Folders(Domain::User, Kind::Movies), QStringList{QStringLiteral("/films")});

    qputenv("XDG_DATA_HOME", "/elsewhere/data");
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    // Library lists data, config, cache and state in that order. The absolute XDG_DATA_HOME is
    // taken, while the relative XDG_STATE_HOME is dropped in favour of ~/.local/state.
    const QStringList library = rf::Folders(Domain::User, Kind::Library);
    EXPECT_EQ(library, (QStringList{QStringLiteral("/elsewhere/data"), In(".config"), In(".cache"),
                                    In(".local/state")}));
}

TEST_F(ReservedFoldersTest, SystemAndLocalDomains) {
    EXPECT_TRUE(rf::Folders(Domain::System, Kind::Library).contains(QStringLiteral("/usr")));
    EXPECT_TRUE(rf::Folders(Domain::System, Kind::Library).contains(QStringLiteral("/etc")));
    EXPECT_TRUE(rf::Folders(Domain::System, Kind::System).contains(QStringLiteral("/proc")));
    EXPECT_TRUE(rf::Folders(Domain::Local, Kind::Library).contains(QStringLiteral("/var")));
    EXPECT_EQ(rf::Folders(Domain::Local, Kind::Users), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(rf::Folders(Domain::System, Kind::FileSystemRoot), QStringList{QStringLiteral("/")});
    // The system domain's current user is /root, whatever HOME says.
    EXPECT_EQ(rf::Folders(Domain::System, Kind::CurrentUser), QStringList{QStringLiteral("/root")});
    // /tmp holds everybody's own files: nothing may refuse it.
    for (const Domain d : rf::kDomains) {
        for (const Kind k : {Kind::Library, Kind::System}) {
            EXPECT_FALSE(rf::Folders(d, k).contains(QStringLiteral("/tmp")));
        }
    }
    // These four domains have no folders of any of the kinds tried.
    for (const Domain d : {Domain::Classic, Domain::Network, Domain::OnAppropriateDisk, Domain::OnSystemDisk}) {
        for (const Kind k : {Kind::Library, Kind::System, Kind::Desktop, Kind::CurrentUser}) {
            EXPECT_TRUE(rf::Folders(d, k).isEmpty());
        }
    }
}

TEST_F(ReservedFoldersTest, DomainsComeInTheOrderTheyAreAsked) {
    // The raw values of kDomains, in the order they must come.
    const int expected[] = {-32762, -32763, -32764, -32765, -32766, -32767, -32768};
    ASSERT_EQ(rf::kDomains.size(), std::size(expected));
    for (std::size_t i = 0; i < rf::kDomains.size(); ++i) EXPECT_EQ(int(rf::kDomains[i]), expected[i]);
}
