#pragma once

// Keys as a desktop sends them, and a screen reader listening as Qt's
// accessibility bridge treats them meanwhile.
//
// A desktop sends each key press and release to a window (the popup open, or
// the one it gave the focus: the active window, the modal one in front), through Qt's
// window-system layer, with its time: the shortcut override goes first, a
// shortcut acts at once, and the window hands the key to its focus widget,
// or to the menu or completion list open over it.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QKeyEvent;
class QWidget;
class QWindow;

namespace testsupport {

// The window the desktop sends keys to now: the popup open (a menu, a
// completion list), which takes the keyboard as it shows, else the modal
// window in front, else the window of `widget` when one is given, else the
// active window.
QWindow* KeyWindow(QWidget* widget = nullptr);

// One key event as the desktop sends it, at the next time of the desktop's
// clock (or at `time`), to KeyWindow(widget).
void SendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString(), bool repeat = false, std::uint64_t time = 0, QWidget* widget = nullptr);
// The desktop's clock: the time it gave the last key event.
std::uint64_t DesktopTime();

// A key held down as a keyboard holds it: a press, repeats, the release, each
// sent as the desktop sends it, so a window that appears meanwhile (and takes
// the keyboard) gets what follows. Repeats come as Qt marks them, or as X11
// sometimes reports them: a release and a fresh press of the key, both with
// one timestamp.
class HeldKey {
public:
    enum class Repeats { Marked, AsFreshPresses };
    explicit HeldKey(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     QWidget* widget = nullptr);
    void Press();
    void Repeat(int times, Repeats how);
    void Release();

private:
    Qt::Key mKey;
    QString mText;
    Qt::KeyboardModifiers mModifiers;
    QPointer<QWidget> mWidget;
};

// A screen reader listening on the accessibility bus, as Qt's bridge to it
// treats the keys meanwhile. The bridge takes every key press and release
// the desktop sends a window (and nothing else) in an application filter,
// asks the reader about it with a time limit of 100 ms, and keeps a copy
// without the desktop's time. When the reader answers it takes the oldest
// copy it keeps: the reader keeps the key for itself (its own command), or
// the copy is posted to the window the original went to. When a question's
// time runs out it posts every copy it keeps. The reader answers the
// questions one at a time, each `answerMs` after it has it and is done with
// the one before, on the program's clock; HandOn has it answer all at once.
// The shortcut override, which Qt sends before a press, goes on at once, as
// the bridge leaves it alone.
class ListeningReader : public QObject {
public:
    ListeningReader();
    ~ListeningReader() override;
    ListeningReader(const ListeningReader&) = delete;
    ListeningReader& operator=(const ListeningReader&) = delete;

    void SetAnswerMs(std::int64_t ms) { mAnswerMs = ms; }
    // The reader keeps the next press and release of this key for itself.
    void KeepNext(Qt::Key key) { mKept.insert({key, QEvent::KeyPress}), mKept.insert({key, QEvent::KeyRelease}); }

    // Every reader answers every question now, in order.
    static void HandOn();
    // When the next answer or time-out falls due on the program's clock; -1 when none is waiting.
    std::int64_t NextDue() const;
    // Whatever falls due by the program's clock now happens, in order.
    void Answer();
    // How many key presses and releases it took.
    int Heard() const { return mHeard; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Question {
        std::int64_t asked;
        std::int64_t answered;  // on the reader's side
        bool keep;
    };
    void AnswerFirst();
    void TimeOutFirst();

    std::int64_t mAnswerMs = 0;
    std::int64_t mReaderFree = 0;
    std::set<std::pair<int, QEvent::Type>> mKept;
    std::deque<Question> mQuestions;
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> mCopies;
    int mHeard = 0;
};

// One step of a play of keys: at `at` ms from its start, on the program's
// clock, something the user does (a key pressed or released, a click).
struct Step {
    std::int64_t at;
    std::function<void()> act;
};

// Plays the steps and the reader's answers (when one listens) in the order
// their times fall, the program's clock (a fw::testing::ManualClock, which
// must be in place) moved to each, and what each posted delivered before the
// next: the same run however fast the machine is. Then the reader answers
// what is left.
void Play(const std::vector<Step>& steps, ListeningReader* reader);

// Keys typed as the desktop sends them, `gapMs` apart: "alt+h", "Down",
// "Escape", a letter.
std::vector<Step> Typed(const std::vector<std::string>& keys, std::int64_t gapMs, std::int64_t startMs = 0);

// One way a held key reaches the program: with or without a screen reader
// listening, its repeats marked or as X11's release and fresh press.
struct Hold {
    bool listening;
    // How X11 reports a held key's repeats.
    HeldKey::Repeats repeats;

    std::string Describe() const;
};

std::vector<Hold> HoldsWithAndWithoutAReader();

}  // namespace testsupport
