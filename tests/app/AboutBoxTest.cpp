/*
 * Tests the About window and its Credits window: their sizes, frames, buttons and single-instance
 * behaviour, the logo's link, and how the credits are drawn. The fixture saves the application
 * version before each test and restores it after, since tests set it. Drawing is checked through
 * RecordingGraphics, whose fixed character width and line height make every expected position
 * computable.
 */
#include "support/DialogTestSupport.h"

#include "app/AboutBox.h"
#include "app/CreditsWindow.h"
#include "app/CreditsWindowTexts.h"
#include "app/MakerSite.h"
#include "framework/core/Graphics.h"
#include "model/BundlePictures.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

class AboutBoxTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        mVersion = QCoreApplication::applicationVersion();
    }
    void TearDown() override {
        QCoreApplication::setApplicationVersion(mVersion);
        DialogTest::TearDown();
    }

private:
    QString mVersion;
};

TEST_F(AboutBoxTest, ShowsTheBannerLogoVersionAndItsTwoButtons) {
    QCoreApplication::setApplicationVersion("8.2.1");
    std::shared_ptr<AboutBox> about = AboutBox::Instance();
    ShowActive(*about);
    EXPECT_EQ(about->Title(), "About Veilnest");
    EXPECT_EQ(about->Width(), 534);
    EXPECT_EQ(about->Height(), 303);
    EXPECT_FALSE(about->CloseBox());
    EXPECT_EQ(about->StaticText1.Text(), "Version 8.2.1");
    EXPECT_EQ(about->DefaultButton(), &about->OKButton);
    EXPECT_EQ(about->CancelButton(), nullptr);
    EXPECT_EQ(about->OKButton.Caption(), "OK");
    EXPECT_EQ(about->PushButton1.Caption(), "Credits");
    EXPECT_EQ(Frame(about->Canvas2), QRect(362, 14, 152, 37));
    EXPECT_EQ(Frame(about->StaticText1), QRect(169, 181, 196, 20));
    EXPECT_EQ(Frame(about->OKButton), QRect(417, 263, 90, 20));
    EXPECT_EQ(Frame(about->PushButton1), QRect(315, 263, 90, 20));
    // The logo shows a pointing hand because a click on it opens the maker's home page.
    EXPECT_EQ(about->Canvas2.Widget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about->Canvas1.Backdrop(), AboutBanner());
    EXPECT_EQ(about->Canvas2.Backdrop(), DranulLogo());
    SaveShot(about->Widget(), "about");

    // Choosing About again brings up the same window.
    EXPECT_EQ(AboutBox::Instance(), about);
    // Return triggers the default OK button, which closes the window; after that Instance hands
    // out a new one rather than the closed one.
    fw::testing::PressKey(about->Widget(), Qt::Key_Return);
    EXPECT_TRUE(about->IsClosed());
    EXPECT_NE(AboutBox::Instance(), about);
}

TEST_F(AboutBoxTest, AnEmptyVersionLeavesTheWordAlone) {
    QCoreApplication::setApplicationVersion(QString());
    std::shared_ptr<AboutBox> about = AboutBox::Instance();
    about->Show();
    // The version is appended after "Version ", so an empty one leaves the trailing blank.
    EXPECT_EQ(about->StaticText1.Text(), "Version ");
}

TEST_F(AboutBoxTest, AClickOnTheLogoOpensTheMakersHomePageAndLeavesTheWindowOpen) {
    // The click's address is read back from the recorder and compared with the maker's home page.
    fw::testing::UrlRecorder urls;
    std::shared_ptr<AboutBox> about = AboutBox::Instance();
    ShowActive(*about);
    fw::testing::Click(about->Canvas2);
    EXPECT_EQ(urls.Urls(), QStringList{MakerSite::HomePage()});
    EXPECT_TRUE(about->Visible());
    fw::testing::Click(about->OKButton);
    EXPECT_TRUE(about->IsClosed());
}

TEST_F(AboutBoxTest, CreditsOpensOverTheAboutWindowAndOkClosesItAlone) {
    std::shared_ptr<AboutBox> about = AboutBox::Instance();
    ShowActive(*about);
    // The About window is moved 90 px left and 70 px up first, so the centring check below cannot
    // pass merely because both windows sit at their default places.
    about->SetLeft(about->Left() - 90);
    about->SetTop(about->Top() - 70);
    fw::testing::Click(about->PushButton1);
    std::shared_ptr<CreditsWindow> credits = CreditsWindow::Instance();
    ASSERT_TRUE(credits->Visible());
    EXPECT_EQ(credits->Title(), "Credits");
    EXPECT_EQ(credits->Width(), 300);
    EXPECT_EQ(credits->Height(), 352);
    EXPECT_TRUE(credits->CloseBox());
    EXPECT_EQ(credits->DefaultButton(), &credits->okButton);
    EXPECT_EQ(Frame(credits->okButton), QRect(200, 315, 80, 20));
    EXPECT_EQ(Frame(credits->CreditCanvas), QRect(20, 6, 260, 297));
    // Centred over the About window (give or take the desktop's frame).
    EXPECT_NEAR(credits->Left() + credits->Width() / 2, about->Left() + about->Width() / 2, 4);
    EXPECT_NEAR(credits->Top() + credits->Height() / 2, about->Top() + about->Height() / 2, 4);
    SaveShot(credits->Widget(), "credits");

    // A second click shows the same window.
    fw::testing::Click(about->PushButton1);
    EXPECT_EQ(CreditsWindow::Instance(), credits);

    // Return closes only the Credits window; About stays visible and is then closed directly.
    fw::testing::PressKey(credits->Widget(), Qt::Key_Return);
    EXPECT_TRUE(credits->IsClosed());
    EXPECT_TRUE(about->Visible());
    about->Close();
}

TEST_F(AboutBoxTest, TheCreditsCloseBoxClosesThem) {
    std::shared_ptr<CreditsWindow> credits = CreditsWindow::Instance();
    credits->Show();
    // Closing the widget itself stands for a click on the close box.
    credits->Widget()->close();
    EXPECT_TRUE(credits->IsClosed());
}

// Records what is drawn, with fixed metrics: every character 6 px wide, lines 16 px apart.
class RecordingGraphics : public fw::Graphics {
public:
    RecordingGraphics(int width, int height) : fw::Graphics(width, height) {}
    struct Line {
        QString text;
        int x, y;
        bool bold;
    };
    std::vector<Line> lines;

    int StringWidth(const QString& text) const override { return 6 * static_cast<int>(text.size()); }
    int TextHeight() const override { return 16; }
    int TextAscent() const override { return 12; }
    // Greedy wrap: '\r' breaks paragraphs like '\n', words join while they fit, and a lone word
    // too wide still gets its own line. With wrapWidth 30, "ab cd ef" gives "ab cd" (30 px) and
    // "ef", since "ab cd ef" is 48 px.
    QStringList WrapLines(const QString& text, int wrapWidth) const override {
        QStringList result;
        for (const QString& paragraph : QString(text).replace('\r', '\n').split('\n')) {
            QString line;
            for (const QString& word : paragraph.split(' ')) {
                const QString candidate = line.isEmpty() ? word : line + ' ' + word;
                if (!line.isEmpty() && StringWidth(candidate) > wrapWidth) {
                    result << line;
                    line = word;
                } else {
                    line = candidate;
                }
            }
            result << line;
        }
        return result;
    }
    void DrawString(const QString& text, int x, int y, int wrapWidth, bool condensed) override {
        // Every line is laid out before it is drawn: none wraps again.
        EXPECT_TRUE(wrapWidth == 0 || StringWidth(text) <= wrapWidth) << text.toStdString();
        EXPECT_FALSE(condensed);
        // Bold() is sampled as each line is drawn, so the test sees which lines were set in bold.
        lines.push_back({text, x, y, Bold()});
    }
};

TEST_F(AboutBoxTest, CreditsAreCentredLinesWithTheThanksWrappedAtItsForcedBreaks) {
    RecordingGraphics g(260, 297);
    CreditsWindow::DrawCredits(g);
    ASSERT_GE(g.lines.size(), 8u);
    // The first six baselines come in pairs of a bold heading and a plain line, 19 px apart, each
    // pair 51 px below the previous; after them every line is 16 px, one TextHeight, below the
    // last.
    const std::vector<int> firstBaselines{19, 38, 70, 89, 121, 140};
    const std::vector<bool> bold{true, false, true, false, true, false};
    for (size_t i = 0; i < g.lines.size(); ++i) {
        const auto& line = g.lines[i];
        SCOPED_TRACE(line.text.toStdString());
        // Each line is centred in 260 px: "Software Engineering" is 20 characters, 120 px, so x =
        // (260 - 120) / 2 = 70.
        EXPECT_EQ(line.x, (260 - 6 * static_cast<int>(line.text.size())) / 2);
        if (i < firstBaselines.size()) {
            EXPECT_EQ(line.y, firstBaselines[i]);
            EXPECT_EQ(line.bold, bold[i]);
        } else {
            EXPECT_EQ(line.y, g.lines[i - 1].y + 16);
        }
    }
    EXPECT_EQ(g.lines[0].text, "Software Engineering");
    EXPECT_EQ(g.lines[2].text, "Software Design");
    EXPECT_EQ(g.lines[4].text, "Special Thanks to:");
    // Each forced break ends a line after a first name, where the surname
    // would have fitted, and the surname begins the next line.
    const QStringList paragraphs = CreditsWindowTexts::kThanksRecipients().split('\r');
    ASSERT_EQ(paragraphs.size(), 3);
    for (int p = 0; p + 1 < paragraphs.size(); ++p) {
        const QString firstName = paragraphs[p].section(' ', -1);
        const QString surname = paragraphs[p + 1].section(' ', 0, 0);
        // The search starts at index 5, the first line after the "Special Thanks to:" heading at
        // index 4.
        const auto ends = std::find_if(g.lines.begin() + 5, g.lines.end(),
                                       [&](const auto& line) { return line.text.endsWith(' ' + firstName); });
        ASSERT_NE(ends, g.lines.end()) << firstName.toStdString();
        ASSERT_NE(ends + 1, g.lines.end());
        EXPECT_TRUE((ends + 1)->text.startsWith(surname + ' ')) << (ends + 1)->text.toStdString();
        // The first name's line plus the surname would still fit in 260 px, which proves the break
        // was forced and not made by wrapping.
        EXPECT_LE(g.StringWidth(ends->text + ' ' + surname), 260);
    }
    EXPECT_TRUE(g.lines.back().text.endsWith("advice"));
}

// Names are joined by ", " with no final punctuation; the two forced breaks
// each take the place of the blank inside one person's name.
TEST_F(AboutBoxTest, TheThanksListKeepsItsForm) {
    const QString list = CreditsWindowTexts::kThanksRecipients();
    // Exactly two forced breaks, each with a letter on both sides, so each sits inside a name
    // rather than after a comma.
    EXPECT_EQ(list.count('\r'), 2);
    for (qsizetype at = list.indexOf('\r'); at >= 0; at = list.indexOf('\r', at + 1)) {
        ASSERT_GT(at, 0);
        ASSERT_LT(at + 1, list.size());
        EXPECT_TRUE(list[at - 1].isLetter() && list[at + 1].isLetter()) << list.mid(at - 6, 13).toStdString();
    }
    // With the breaks turned back into blanks, splitting on ", " gives 16 people of one or two
    // capitalised words, exactly one of them a single word.
    const QStringList people = QString(list).replace('\r', ' ').split(QStringLiteral(", "));
    EXPECT_EQ(people.size(), 16);
    int firstNameOnly = 0;
    for (const QString& person : people) {
        const QStringList words = person.split(' ');
        EXPECT_TRUE(words.size() == 1 || words.size() == 2) << person.toStdString();
        for (const QString& word : words) {
            EXPECT_TRUE(!word.isEmpty() && word[0].isUpper() && word.back().isLetter()) << person.toStdString();
        }
        if (words.size() == 1) ++firstNameOnly;
    }
    EXPECT_EQ(firstNameOnly, 1);
    EXPECT_TRUE(CreditsWindowTexts::kBetaTestersMention().startsWith(' '));
    EXPECT_FALSE(CreditsWindowTexts::kBetaTestersMention().endsWith('.'));
}

TEST_F(AboutBoxTest, CreditsThatDoNotFitAreCutAtTheBottomEdge) {
    RecordingGraphics g(260, 150);
    CreditsWindow::DrawCredits(g);
    // Baseline plus 4 (TextHeight 16 minus ascent 12) must stay within 150 px. The sixth line ends
    // at 140 + 4 = 144, while a seventh at baseline 156 would not fit, so six lines are drawn.
    for (const auto& line : g.lines) EXPECT_LE(line.y + 4, 150) << line.text.toStdString();
    EXPECT_EQ(g.lines.size(), 6u);
}

}  // namespace
