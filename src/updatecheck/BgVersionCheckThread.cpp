/*
 * The thread's work is one CheckVersion call, with no notifier, passing true.
 */
#include "updatecheck/BgVersionCheckThread.h"

#include "app/App.h"

void BgVersionCheckThread::Run() { theApp().CheckVersion(nullptr, true); }
