/*
 * Sends key events into Qt the way a desktop does, each through the window-system layer with a
 * timestamp from one shared desktop clock, and models a screen reader listening meanwhile.
 * ListeningReader catches each spontaneous key press and release in an application-wide filter,
 * swallows it, and keeps a copy that is posted later, when its question is answered or times out.
 * Play runs scripted steps and the reader's due answers on a fw::testing::ManualClock in time
 * order, delivering posted events after each one. Typed turns key names such as "alt+h" into such
 * steps.
 */
#include "support/DesktopKeys.h"

#include "framework/core/Clock.h"
#include "framework/core/Testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

// The bridge's time limit for the reader's answer.
constexpr std::int64_t kBridgeWaitsMs = 100;

// Starts high and never resets, so timestamps only grow within a run; SendKey moves it forward.
std::uint64_t& Clock() {
    // A desktop's times go on from one test to the next, as an X server's do.
    static std::uint64_t time = 100000;
    return time;
}

std::vector<ListeningReader*>& Readers() {
    static std::vector<ListeningReader*> readers;
    return readers;
}

}  // namespace

// The first of these that exists wins: popup, modal window, the widget's window, the active
// window, and finally Qt's focus window when no widget is found.
QWindow* KeyWindow(QWidget* widget) {
    // A popup (a menu, a completion list) takes the keyboard as it shows.
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = QApplication::activeModalWidget();
    if (target == nullptr && widget != nullptr) target = widget->window();
    if (target == nullptr) target = QApplication::activeWindow();
    return target != nullptr ? target->windowHandle() : QGuiApplication::focusWindow();
}

void SendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text, bool repeat,
             std::uint64_t time, QWidget* widget) {
    QWindow* window = KeyWindow(widget);
    if (window == nullptr) throw std::logic_error("no window to send a key to");
    // A given time becomes the clock's value; otherwise the event lands 7 ms after the last one,
    // so consecutive untimed keys never share a timestamp.
    Clock() = time != 0 ? time : Clock() + 7;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, Clock(), type, key,
                                                                                        modifiers, text, repeat);
}

std::uint64_t DesktopTime() { return Clock(); }

HeldKey::HeldKey(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers, QWidget* widget)
    : mKey(key), mText(text), mModifiers(modifiers), mWidget(widget) {}

void HeldKey::Press() { SendKey(QEvent::KeyPress, mKey, mModifiers, mText, false, 0, mWidget); }

// Each repeat is a release and a press with one timestamp, 33 ms after the last event. With Marked
// both carry the auto-repeat flag; otherwise they look like a fresh release and press.
void HeldKey::Repeat(int times, Repeats how) {
    const bool marked = how == Repeats::Marked;
    for (int i = 0; i < times; ++i) {
        const std::uint64_t time = DesktopTime() + 33;
        SendKey(QEvent::KeyRelease, mKey, mModifiers, mText, marked, time, mWidget);
        SendKey(QEvent::KeyPress, mKey, mModifiers, mText, marked, time, mWidget);
    }
}

void HeldKey::Release() { SendKey(QEvent::KeyRelease, mKey, mModifiers, mText, false, DesktopTime() + 33, mWidget); }

// Registers in Readers() so HandOn can reach every reader that is still alive.
ListeningReader::ListeningReader() {
    QCoreApplication::instance()->installEventFilter(this);
    Readers().push_back(this);
}

ListeningReader::~ListeningReader() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Answers what is still waiting before the reader goes, so copies it holds still reach their
    // windows.
    HandOn();
    std::erase(Readers(), this);
}

bool ListeningReader::eventFilter(QObject* receiver, QEvent* event) {
    // What Qt's bridge takes: the desktop's key presses and releases, as they
    // reach their window.
    if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The reader becomes free mAnswerMs after whichever comes later, now or the end of its
    // previous answer. With mAnswerMs 60 and two keys at time 0, they are answered at 60 and 120.
    ++mHeard;
    const std::int64_t now = fw::clock::Milliseconds();
    mReaderFree = std::max(mReaderFree, now) + mAnswerMs;
    // erase returns 1 only for a key that KeepNext marked, and it also consumes the mark, so each
    // KeepNext covers one press and one release.
    mQuestions.push_back({now, mReaderFree, mKept.erase({key->key(), key->type()}) != 0});
    // The bridge's copy: what the event tells, but its time and its being the desktop's.
    mCopies.emplace_back(receiver, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                               key->nativeScanCode(), key->nativeVirtualKey(),
                                                               key->nativeModifiers(), key->text(),
                                                               key->isAutoRepeat(), key->count()));
    // Swallowing the original means the window gets only the posted copy, once the reader has
    // answered or the time has run out.
    return true;
}

std::int64_t ListeningReader::NextDue() const {
    if (mQuestions.empty()) return -1;
    // An answer later than the bridge's limit is never waited for. In the example above, the
    // second key is asked at 0 and answered at 120, so it falls due at 100 as a time-out.
    return std::min(mQuestions.front().answered, mQuestions.front().asked + kBridgeWaitsMs);
}

void ListeningReader::AnswerFirst() {
    const bool keep = mQuestions.front().keep;
    mQuestions.pop_front();
    // The bridge takes the oldest copy it keeps, whichever question this answers.
    if (mCopies.empty()) return;
    auto [receiver, copy] = std::move(mCopies.front());
    mCopies.pop_front();
    // A receiver destroyed in the meantime leaves a null QPointer, and its copy is then dropped
    // with the unique_ptr.
    if (!keep && receiver) QCoreApplication::postEvent(receiver, copy.release());
}

void ListeningReader::TimeOutFirst() {
    mQuestions.pop_front();
    // After a time-out the copies are empty, so later questions still pop in AnswerFirst but post
    // nothing.
    for (auto& [receiver, copy] : std::exchange(mCopies, {})) {
        if (receiver) QCoreApplication::postEvent(receiver, copy.release());
    }
}

void ListeningReader::Answer() {
    const std::int64_t now = fw::clock::Milliseconds();
    while (!mQuestions.empty() && NextDue() <= now) {
        const Question& first = mQuestions.front();
        if (first.answered <= first.asked + kBridgeWaitsMs) {
            AnswerFirst();
        } else {
            TimeOutFirst();
        }
        // Delivers each posted copy before the next question is settled, which keeps keys in
        // order.
        QCoreApplication::sendPostedEvents();
    }
}

// Ignores time limits and answers every question, so every copy that is not kept gets posted.
void ListeningReader::HandOn() {
    for (ListeningReader* reader : Readers()) {
        while (!reader->mQuestions.empty()) reader->AnswerFirst();
    }
    QCoreApplication::sendPostedEvents();
}

void Play(const std::vector<Step>& steps, ListeningReader* reader) {
    fw::testing::ManualClock* clock = fw::testing::ManualClock::Active();
    if (clock == nullptr) throw std::logic_error("a play of keys runs on a manual clock");
    const std::int64_t start = clock->Now();
    std::vector<Step> ordered = steps;
    // Steps with equal times keep the order they were given.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    std::size_t next = 0;
    for (;;) {
        const std::int64_t answer = reader != nullptr ? reader->NextDue() : -1;
        // A tie between a step and an answer goes to the answer.
        const bool stepFirst = next < ordered.size() && (answer < 0 || start + ordered[next].at < answer);
        // The loop ends only once no steps are left and no reader question is waiting.
        if (!stepFirst && answer < 0) break;
        const std::int64_t at = stepFirst ? start + ordered[next].at : answer;
        clock->Advance(at - clock->Now());
        if (stepFirst) {
            ordered[next++].act();
        } else {
            reader->Answer();
        }
        QCoreApplication::sendPostedEvents();
    }
}

namespace {

struct KeyName {
    Qt::Key key;
    QString text;
};

KeyName NamedKey(const std::string& name) {
    static const std::map<std::string, KeyName> named{
        {"Down", {Qt::Key_Down, {}}},
        {"Up", {Qt::Key_Up, {}}},
        {"Left", {Qt::Key_Left, {}}},
        {"Right", {Qt::Key_Right, {}}},
        {"Escape", {Qt::Key_Escape, QStringLiteral("\x1b")}},
        {"Return", {Qt::Key_Return, QStringLiteral("\r")}},
        {"Delete", {Qt::Key_Delete, QStringLiteral("\x7f")}},
        {"BackSpace", {Qt::Key_Backspace, QStringLiteral("\b")}},
        {"Tab", {Qt::Key_Tab, QStringLiteral("\t")}},
        {"space", {Qt::Key_Space, QStringLiteral(" ")}},
        {"alt", {Qt::Key_Alt, {}}},
        {"ctrl", {Qt::Key_Control, {}}},
        {"shift", {Qt::Key_Shift, {}}},
    };
    if (const auto found = named.find(name); found != named.end()) return found->second;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) != 0) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        // The key code comes from the lowercased character, but the text keeps the case given, so
        // "H" sends Qt::Key_H with text "H".
        const Qt::Key key = std::isdigit(static_cast<unsigned char>(c)) != 0 ? Qt::Key(Qt::Key_0 + (c - '0'))
                                                                                : Qt::Key(Qt::Key_A + (c - 'a'));
        return {key, QString(QLatin1Char(name[0]))};
    }
    // Any other name, including an empty part of a chord such as in "alt+", throws.
    throw std::invalid_argument("no key named " + name);
}

Qt::KeyboardModifier ModifierOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    default:
        return Qt::NoModifier;
    }
}

}  // namespace

std::vector<Step> Typed(const std::vector<std::string>& keys, std::int64_t gapMs, std::int64_t startMs) {
    // The modifiers an event carries are those held before it, as X11 gives
    // them: a modifier's own press comes without it, its release with it.
    auto held = std::make_shared<Qt::KeyboardModifiers>();
    // The modifier state is shared by every step the call makes and is changed only after a key is
    // sent. For "alt+h" with a gap of 100: alt is pressed at 0 with no modifiers, h at 50 with
    // Alt, alt is released at 100 still with Alt, and h at 150 with none. The next key starts at
    // 200.
    const auto send = [held](QEvent::Type type, const KeyName& k) {
        return [held, type, k] {
            SendKey(type, k.key, *held, k.text);
            const Qt::KeyboardModifier modifier = ModifierOf(k.key);
            if (modifier != Qt::NoModifier) held->setFlag(modifier, type == QEvent::KeyPress);
        };
    };
    // Each press and release half the gap after the one before, a chord's
    // released in the order pressed, as xdotool types them.
    std::vector<Step> steps;
    std::int64_t at = startMs;
    const auto next = [&](QEvent::Type type, const KeyName& k) {
        steps.push_back({at, send(type, k)});
        at += gapMs / 2;
    };
    for (const std::string& key : keys) {
        std::vector<KeyName> chord;
        // Splits the name at each '+' into the keys of one chord.
        for (std::size_t from = 0;;) {
            const std::size_t plus = key.find('+', from);
            chord.push_back(NamedKey(key.substr(from, plus == std::string::npos ? std::string::npos : plus - from)));
            if (plus == std::string::npos) break;
            from = plus + 1;
        }
        for (const KeyName& k : chord) next(QEvent::KeyPress, k);
        for (const KeyName& k : chord) next(QEvent::KeyRelease, k);
    }
    return steps;
}

std::string Hold::Describe() const {
    return std::string(listening ? "a reader listening, " : "no reader, ") +
           (repeats == HeldKey::Repeats::Marked ? "repeats marked" : "repeats as fresh presses");
}

// Every combination of a listening reader and the two ways repeats come, four in all.
std::vector<Hold> HoldsWithAndWithoutAReader() {
    using Repeats = HeldKey::Repeats;
    return {{false, Repeats::Marked}, {false, Repeats::AsFreshPresses}, {true, Repeats::Marked},
            {true, Repeats::AsFreshPresses}};
}

}  // namespace testsupport
