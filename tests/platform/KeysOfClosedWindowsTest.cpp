// A key the X server sends to a window of the program that has gone (a menu
// closed in the instant the key was typed) goes to the window that has the
// keyboard now: the X key event is rewritten before Qt reads it.
#include "platform/KeysOfClosedWindows.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <xcb/xproto.h>

namespace {

xcb_key_press_event_t Key(std::uint8_t kind, WId window) {
    xcb_key_press_event_t key{};
    key.response_type = kind;
    key.detail = 116;  // Down
    key.event = static_cast<xcb_window_t>(window);
    return key;
}

TEST(KeysOfClosedWindowsTest, AKeyForAWindowThatHasGoneGoesToTheWindowWithTheKeyboard) {
    plat::HandKeysOfClosedWindowsOn();
    QWindow main;
    main.setGeometry(40, 40, 200, 120);
    main.show();
    main.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 60000));

    // Sent to a window of ours, or no key: left as it is.
    for (const std::uint8_t kind : {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t key = Key(kind, main.winId());
        EXPECT_FALSE(plat::RedirectKeyOfAClosedWindow(&key));
        EXPECT_EQ(key.event, main.winId());
    }
    xcb_key_press_event_t click = Key(XCB_BUTTON_PRESS, 0x7fffff);
    EXPECT_FALSE(plat::RedirectKeyOfAClosedWindow(&click));
    EXPECT_EQ(click.event, 0x7fffffu);

    // A menu over the window takes the keyboard, and its window goes as it
    // closes (its window object stays, as a menu's does): a key sent to it
    // after, a press or a release, goes to the window it was opened over,
    // also before the focus has come back there.
    for (const std::uint8_t kind : {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
        auto menu = std::make_unique<QWindow>();
        menu->setFlags(Qt::Popup);
        menu->setTransientParent(&main);
        menu->setGeometry(60, 60, 80, 60);
        menu->show();
        menu->requestActivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == menu.get(); }, 60000));
        const WId gone = menu->winId();
        menu->destroy();
        xcb_key_press_event_t key = Key(kind, gone);
        EXPECT_TRUE(plat::RedirectKeyOfAClosedWindow(&key));
        EXPECT_EQ(key.event, main.winId());
    }

    // With no window of ours shown, nothing has the keyboard.
    main.hide();
    xcb_key_press_event_t key = Key(XCB_KEY_PRESS, 0x7fffff);
    EXPECT_FALSE(plat::RedirectKeyOfAClosedWindow(&key));
    EXPECT_EQ(key.event, 0x7fffffu);
}

}  // namespace
