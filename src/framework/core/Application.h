#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QCoreApplication;

namespace fw {

// Takes part in quitting: the window layer registers its windows, front to
// back.
class QuitParticipant {
public:
    virtual ~QuitParticipant() = default;
    // True refuses the quit; nothing is closed then.
    virtual bool CancelClose(bool appQuitting) = 0;
    virtual void CloseForQuit() = 0;
    // Nobody can answer at this quit (Application::QuitUnattended): one that
    // waits for the user (an open modal) closes unanswered, as if dismissed.
    virtual void StopWaitingForUser() {}
};

// The application object: one per process, over the Qt application object
// (which it wraps when one exists, or creates). It raises Open once before
// the event loop handles anything and Close while quitting, and owns the
// handler of exceptions nobody caught (from threads, timers and events).
class Application {
public:
    using UnhandledExceptionHandler = std::function<void(std::exception_ptr)>;

    // Wraps the Qt application object that exists already; throws when there
    // is none or when an fw::Application exists.
    Application();
    // Wraps the existing Qt application object or creates a QGuiApplication.
    Application(int& argc, char** argv);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The living application object, or nullptr.
    static Application* Instance();

    // Raises Open (once), then runs the event loop until Quit; returns the
    // exit status. A Quit during Open ends Run without entering the loop.
    int Run();

    // Asks every quit participant, front to back, whether it refuses (one
    // refusal stops the quit and returns false); then closes each, raises
    // Close and leaves the event loop with the status. Exceptions from
    // CloseForQuit and Close are reported, not let out, so a failing close
    // step never keeps the application from quitting.
    bool Quit(int status = 0);
    // A quit nobody is there to answer: asked by a termination signal, or by
    // a logout whose session manager allows no interaction. From then on
    // until the process ends nothing waits for the user: what waits already
    // closes unanswered (StopWaitingForUser), no dialog is shown any more
    // (CanAskUser), and the quit's long work stops once it is overdue
    // (QuitOverdue), so the saves still run in time. Then it quits as Quit
    // does. Asked again (a second signal), the long work has no time left.
    bool QuitUnattended(int status = 0);
    // False once an unattended quit has been asked.
    static bool CanAskUser();
    // An unattended quit's long work (hiding the items, say) has used up its
    // time, or was asked to stop by a second request.
    static bool QuitOverdue();
    // The time an unattended quit's long work may take, counted from its
    // request; the rest of 10 s is for closing the windows and saving, so
    // the whole quit ends within the time a session gives a program.
    static constexpr std::int64_t kUnattendedWorkMs = 7000;
    bool IsQuitting() const { return mQuitting; }
    bool QuitRequested() const { return mQuitRequested; }
    // The status the last quit asked to end with.
    int ExitStatus() const { return mExitStatus; }

    // Lets threads run and events be handled: once when ms <= 0, else for ms
    // milliseconds. Inside a thread it gives way instead (for ms at least);
    // inside a NoEventProcessingScope it does nothing.
    static void DoEvents(int ms = -1);

    // Quit participants in front-to-back order. The window layer may override
    // QuitParticipants() to answer from its own window list.
    void AddQuitParticipant(QuitParticipant* participant);  // at the back
    void RemoveQuitParticipant(QuitParticipant* participant);
    virtual std::vector<QuitParticipant*> QuitParticipants() const { return mParticipants; }

    // The handler of unhandled exceptions; an empty function restores the
    // default, which prints the exception to stderr. Works without an
    // Application object too (threads and timers report through it).
    static void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
    static void ReportUnhandledException(std::exception_ptr error);
    // Runs an event raised by the event loop, reporting what it throws there.
    static void Guard(const std::function<void()>& event);

    // Raised before each menu opens and before a shortcut fires.
    virtual void EnableMenuItems() {}

    // The display is gone and the process is about to end: no window can be
    // asked, drawn or closed any more. Write what can be written.
    virtual void DisplayLost() {}

protected:
    // Takes the given Qt application object (the window layer passes a
    // QApplication), or wraps the existing one when it is null.
    explicit Application(std::unique_ptr<QCoreApplication> ownedApp);

    virtual void Open() {}
    virtual void Close() {}

private:
    bool IsParticipant(QuitParticipant* participant) const;

    std::unique_ptr<QCoreApplication> mOwnedApp;
    std::vector<QuitParticipant*> mParticipants;
    bool mOpened = false;
    bool mQuitting = false;
    bool mQuitRequested = false;
    bool mInEventLoop = false;
    bool mUnattended = false;
    std::int64_t mUnattendedDeadlineMs = 0;
    int mExitStatus = 0;
};

}  // namespace fw
