/*
 * Exercises RecentItems::Clear on a store file in a scratch folder that the fixture makes the XDG
 * data home for each test. Each test prepares the folder with a real list, a dangling link, a link
 * to another file or a read-only folder. It then calls Clear and checks the returned ClearResult
 * and what is left on disk: inode, permission bits, contents and the folder listing.
 */
#include "app/RecentItems.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points $XDG_DATA_HOME at a scratch folder for one test.
class RecentItemsTest : public ::testing::Test {
protected:
    // The previous value is saved first so TearDown can put it back when the test ends.
    void SetUp() override {
        mSaved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", mScratch.Path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", mSaved); }

    QString Store() const { return mScratch.FilePath("recently-used.xbel"); }
    // chmod runs after the write so the file ends up with exactly the given mode, whatever the
    // umask did when the file was created.
    void Write(const QByteArray& bytes, mode_t mode) const {
        QFile file(Store());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(Store()).constData(), mode), 0);
    }
    // When stat fails, the zero-filled struct is returned, so a missing path reads as inode 0 and
    // mode 0.
    static struct stat Stat(const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    }

    testsupport::ScratchFolder mScratch;
    QByteArray mSaved;
};

// Two bookmarks whose href words are looked for in the cleared file, to show that neither
// survived.
const QByteArray kTwoFiles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
    "  <bookmark href=\"file:///home/user/.secret/plan.txt\" added=\"2024-01-01T00:00:00Z\"/>\n"
    "  <bookmark href=\"file:///home/user/notes.txt\" added=\"2024-01-02T00:00:00Z\"><info/></bookmark>\n"
    "</xbel>\n";

}  // namespace

TEST_F(RecentItemsTest, TheListIsReplacedByAnEmptyOneKeepingItsPermissions) {
    ASSERT_EQ(RecentItems::StorePath(), Store());
    Write(kTwoFiles, 0640);
    const ino_t before = Stat(Store()).st_ino;

    EXPECT_EQ(RecentItems::Clear(), RecentItems::ClearResult::Cleared);

    const struct stat after = Stat(Store());
    EXPECT_NE(after.st_ino, before);  // a new file renamed over the old one, never rewritten in place
    // Masking with 07777 drops the file-type bits and keeps only permission and special bits, so
    // 0640 must come through unchanged.
    EXPECT_EQ(after.st_mode & 07777, 0640U);
    QFile file(Store());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains("notes"));
    // A well-formed list: the root element and nothing in it.
    QXmlStreamReader xml(text);
    QStringList elements;
    // Every start element is recorded; only the first one, the root, has its version attribute
    // checked.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            elements << xml.name().toString();
            if (elements.size() == 1) {
                EXPECT_EQ(xml.attributes().value("version"), QStringLiteral("1.0"));
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(elements, QStringList{"xbel"});
    // Nothing is left beside it.
    EXPECT_EQ(QDir(mScratch.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"recently-used.xbel"});
}

// A store that does not exist, or is a link to nothing, yields NoStore and nothing is created, not
// even the link's target.
TEST_F(RecentItemsTest, AMissingListStaysMissing) {
    EXPECT_EQ(RecentItems::Clear(), RecentItems::ClearResult::NoStore);
    EXPECT_FALSE(QFile::exists(Store()));
    // QFile::link takes the target first and the link name second: the store becomes a symbolic
    // link to a file that is never made.
    ASSERT_TRUE(QFile::link(mScratch.FilePath("gone.xbel"), Store()));  // a link to nothing
    EXPECT_EQ(RecentItems::Clear(), RecentItems::ClearResult::NoStore);
    EXPECT_FALSE(QFile::exists(mScratch.FilePath("gone.xbel")));
}

// A store that is a link to a real file makes Clear fail: the link keeps its target, the target's
// bytes are unchanged and no extra file is left in the folder.
TEST_F(RecentItemsTest, AListThatIsALinkIsNotWrittenThrough) {
    const QString elsewhere = mScratch.FilePath("elsewhere.xbel");
    QFile file(elsewhere);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(kTwoFiles), kTwoFiles.size());
    file.close();
    ASSERT_TRUE(QFile::link(elsewhere, Store()));
    EXPECT_EQ(RecentItems::Clear(), RecentItems::ClearResult::Failed);
    EXPECT_EQ(QFileInfo(Store()).symLinkTarget(), elsewhere);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kTwoFiles);
    QStringList entries = QDir(mScratch.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, QStringList({"elsewhere.xbel", "recently-used.xbel"}));
}

TEST_F(RecentItemsTest, AListThatCannotBeReplacedIsLeftWhole) {
    // A 0500 folder allows no new file beside the list, so Clear fails and the old list must stay
    // whole; root ignores permission bits, hence the skip.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Write(kTwoFiles, 0600);
    ASSERT_EQ(::chmod(QFile::encodeName(mScratch.Path()).constData(), 0500), 0);
    EXPECT_EQ(RecentItems::Clear(), RecentItems::ClearResult::Failed);
    ::chmod(QFile::encodeName(mScratch.Path()).constData(), 0700);
    QFile file(Store());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kTwoFiles);
}
