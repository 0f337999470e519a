/*
 * Checks that the single App object is reachable through theApp() and fw::Application::Instance()
 * only while it lives. Every setting starts at zero, false, empty or null, and a second App is
 * refused.
 */
#include "app/App.h"
#include "framework/core/Exceptions.h"

#include <gtest/gtest.h>

TEST(App, BeforeTheLaunchEveryPropertyIsZeroFalseEmptyOrNone) {
    EXPECT_THROW(theApp(), fw::NilObjectException);
    {
        App app;
        App& a = theApp();
        EXPECT_EQ(&a, &app);
        EXPECT_EQ(fw::Application::Instance(), &app);
        EXPECT_TRUE(a.sf.empty());  // an empty array, not a missing one
        EXPECT_EQ(a.HowManyFolders, 0);
        // The bitwise OR is zero only when every one of these six integers is zero, so one check
        // covers them all.
        EXPECT_EQ(a.winLeft | a.winTop | a.winWidth | a.winHeight | a.launchedTimes | a.SelectedItem, 0);
        EXPECT_EQ(a.PrefsWinLeft | a.PrefsWinTop | a.PrefsWinPane, 0);
        EXPECT_TRUE(a.Password.isEmpty());
        for (bool flag : {a.updateCheckinProgress, a.autocheckforupdates, a.showupdatereminder, a.InternalCall,
                          a.RequirePassword, a.Kill, a.InfoTriangleValue, a.AllInvisibleAtQuit, a.AllVisibleAtOpen,
                          a.ShowOnDoubleClick, a.ClearRecentsAtQuit}) {
            EXPECT_FALSE(flag);
        }
        EXPECT_FALSE(a.lastupdatecheck.has_value());
        EXPECT_EQ(a.checktimer, nullptr);
        EXPECT_EQ(a.AppIcon, nullptr);
        EXPECT_EQ(a.MainWin(), nullptr);
        EXPECT_EQ(a.PrefsWin(), nullptr);
        // A second application object is refused.
        EXPECT_ANY_THROW(App second);
    }
    // Leaving the scope destroys the App, so the lookup fails again as it did before the App was
    // made.
    EXPECT_THROW(theApp(), fw::NilObjectException);
}
