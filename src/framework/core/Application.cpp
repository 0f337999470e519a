#include "framework/core/Application.h"

#include "framework/core/Clock.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ReleaseLater.h"
#include "framework/core/Scheduler.h"
#include "framework/core/Thread.h"
#include "framework/core/Yield.h"
#include "platform/OneLook.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace fw {

namespace {

Application* gInstance = nullptr;

Application::UnhandledExceptionHandler& Handler() {
    static Application::UnhandledExceptionHandler handler;
    return handler;
}

void PrintException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unhandled exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception of an unknown type\n");
    }
}

std::unique_ptr<QCoreApplication> CreateIfNone(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

Application::Application() : Application(std::unique_ptr<QCoreApplication>()) {}

Application::Application(int& argc, char** argv) : Application(CreateIfNone(argc, argv)) {}

Application::Application(std::unique_ptr<QCoreApplication> ownedApp) : mOwnedApp(std::move(ownedApp)) {
    if (gInstance != nullptr)
        throw UnsupportedOperationException(QStringLiteral("There is an application object already"));
    if (QCoreApplication::instance() == nullptr)
        throw NilObjectException(QStringLiteral("There is no Qt application object"));
    gInstance = this;
}

Application::~Application() {
    // Windows and checks waiting for their release go while Qt is whole.
    ReleasePending();
    if (gInstance == this) gInstance = nullptr;
    // Deleting an owned Qt application object ends the running threads
    // (the scheduler's post routine) while Qt still exists.
    mOwnedApp.reset();
}

Application* Application::Instance() { return gInstance; }

int Application::Run() {
    if (!mOpened) {
        mOpened = true;
        try {
            Open();
        } catch (...) {
            ReportUnhandledException(std::current_exception());
        }
    }
    if (mQuitRequested) return mExitStatus;
    mInEventLoop = true;
    const int status = QCoreApplication::exec();
    mInEventLoop = false;
    return status;
}

bool Application::IsParticipant(QuitParticipant* participant) const {
    const std::vector<QuitParticipant*> all = QuitParticipants();
    return std::find(all.begin(), all.end(), participant) != all.end();
}

bool Application::Quit(int status) {
    if (mQuitting) return false;
    if (mQuitRequested) return true;
    struct QuittingFlag {
        bool& flag;
        explicit QuittingFlag(bool& f) : flag(f) { flag = true; }
        ~QuittingFlag() { flag = false; }
    } quitting(mQuitting);

    // Participants may go away while others are asked or closed (closing a
    // window closes its sheets), so each is looked up again before its turn.
    for (QuitParticipant* participant : QuitParticipants()) {
        if (IsParticipant(participant) && participant->CancelClose(true)) return false;
    }
    for (QuitParticipant* participant : QuitParticipants()) {
        if (!IsParticipant(participant)) continue;
        try {
            participant->CloseForQuit();
        } catch (...) {
            ReportUnhandledException(std::current_exception());
        }
    }
    try {
        Close();
    } catch (...) {
        ReportUnhandledException(std::current_exception());
    }
    mQuitRequested = true;
    mExitStatus = status;
    // Outside Run's loop there is nothing to leave (and Qt would remember the
    // exit and end the next nested loop at once); Run then returns directly.
    if (mInEventLoop) QCoreApplication::exit(status);
    return true;
}

bool Application::QuitUnattended(int status) {
    const std::int64_t now = clock::Milliseconds();
    mUnattendedDeadlineMs = mUnattended ? now : now + kUnattendedWorkMs;
    mUnattended = true;
    // Before anyone is asked: a window that defers the quit (to finish its
    // work first) must not leave a question open that nobody will answer.
    for (QuitParticipant* participant : QuitParticipants()) {
        if (!IsParticipant(participant)) continue;
        try {
            participant->StopWaitingForUser();
        } catch (...) {
            ReportUnhandledException(std::current_exception());
        }
    }
    return Quit(status);
}

bool Application::CanAskUser() { return gInstance == nullptr || !gInstance->mUnattended; }

bool Application::QuitOverdue() {
    return gInstance != nullptr && gInstance->mUnattended && clock::Milliseconds() >= gInstance->mUnattendedDeadlineMs;
}

void Application::DoEvents(int ms) {
    if (Thread* current = Thread::Current()) {
        current->Sleep(std::max(ms, 0));
        return;
    }
    if (NoEventProcessingScope::Active()) return;
    if (ms <= 0) {
        // Handlers run here: what a scope kept is asked again, as in every wait.
        const plat::OneLook::Paused paused;
        detail::Scheduler::Instance().RunTurn();
        QCoreApplication::processEvents();
        return;
    }
    WaitUntil([] { return false; }, ms);
}

void Application::AddQuitParticipant(QuitParticipant* participant) {
    if (participant == nullptr) return;
    if (std::find(mParticipants.begin(), mParticipants.end(), participant) == mParticipants.end())
        mParticipants.push_back(participant);
}

void Application::RemoveQuitParticipant(QuitParticipant* participant) {
    mParticipants.erase(std::remove(mParticipants.begin(), mParticipants.end(), participant),
                        mParticipants.end());
}

void Application::SetUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
    Handler() = std::move(handler);
}

void Application::Guard(const std::function<void()>& event) {
    try {
        event();
    } catch (...) {
        ReportUnhandledException(std::current_exception());
    }
}

void Application::ReportUnhandledException(std::exception_ptr error) {
    if (!error) return;
    // The handler may itself fail; that must not escape into the scheduler or
    // a timer, so the failure is printed instead.
    try {
        if (Handler()) {
            // A copy: the handler may replace itself.
            UnhandledExceptionHandler handler = Handler();
            handler(error);
        } else {
            PrintException(error);
        }
    } catch (...) {
        PrintException(std::current_exception());
    }
}

}  // namespace fw
