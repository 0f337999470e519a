/*
 * Checks that a OneLook::Scope keeps each answer about a path or a folder's hidden list from the
 * first time it is asked until the outermost scope ends, so changes made by other programs stay
 * unseen while it is open. Changes made through the layer itself (renaming, creating, deleting,
 * setting hidden names) must show at once. A Paused block turns the scope off, and when it ends
 * every kept answer is asked again. Outside any scope each question goes to the disk.
 */
#include "support/FileSystemTestSupport.h"
#include "support/TestEnvironment.h"

#include "framework/core/FolderItem.h"
#include "platform/FileSystem.h"
#include "platform/HiddenList.h"
#include "platform/OneLook.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace HiddenList = plat::HiddenList;
using fstest::WriteFile;

namespace {

class OneLookTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return mDir.FilePath(QString::fromLatin1(name)); }
    // Goes through FolderItem and so through the layer, unlike MakeOutside and RemoveOutside,
    // which touch the disk directly.
    bool Exists(const char* name) const { return fw::FolderItem(Path(name)).Exists(); }
    // Behind the layer's back, as another program would.
    bool MakeOutside(const char* name) const { return WriteFile(Path(name), "x"); }
    bool RemoveOutside(const char* name) const { return ::unlink(QFile::encodeName(Path(name)).constData()) == 0; }

    testsupport::ScratchFolder mDir;
};

}  // namespace

TEST_F(OneLookTest, AnswersAreKeptWithinAScopeOnly) {
    EXPECT_FALSE(plat::OneLook::Active());
    {
        const plat::OneLook::Scope scope;
        EXPECT_TRUE(plat::OneLook::Active());
        // These first questions find nothing, and that answer is what the scope must keep.
        EXPECT_FALSE(Exists("late"));
        EXPECT_FALSE(HiddenList::Contains(mDir.Path(), "late"));
        ASSERT_TRUE(MakeOutside("late"));
        ASSERT_TRUE(WriteFile(Path(".hidden"), "late\n"));
        EXPECT_FALSE(Exists("late")) << "the path was examined once";
        EXPECT_FALSE(HiddenList::Contains(mDir.Path(), "late")) << "the list was read once";
        {
            const plat::OneLook::Scope inner;
            EXPECT_FALSE(Exists("late")) << "an inner scope goes on with what the outer one kept";
        }
        // Leaving the inner scope must not end the outer one.
        EXPECT_TRUE(plat::OneLook::Active());
    }
    EXPECT_FALSE(plat::OneLook::Active());
    // Once the last scope has closed, the file and the list line written inside it show up.
    EXPECT_TRUE(Exists("late"));
    EXPECT_TRUE(HiddenList::Contains(mDir.Path(), "late"));
    ASSERT_TRUE(RemoveOutside("late"));
    EXPECT_FALSE(Exists("late")) << "outside a scope every question goes to the disk";
}

TEST_F(OneLookTest, ChangesMadeThroughTheLayerAreSeenAtOnce) {
    ASSERT_TRUE(MakeOutside("Notes"));
    ASSERT_TRUE(MakeOutside("Other"));
    ASSERT_TRUE(WriteFile(Path(".hidden"), "Other\n"));
    const plat::OneLook::Scope scope;
    fw::FolderItem notes(Path("Notes"));
    EXPECT_TRUE(notes.Exists());
    EXPECT_FALSE(notes.Directory());
    EXPECT_FALSE(HiddenList::Contains(mDir.Path(), "Notes"));

    ASSERT_TRUE(notes.SetName(QStringLiteral("Renamed")));
    EXPECT_FALSE(Exists("Notes"));
    EXPECT_TRUE(Exists("Renamed"));
    // The rename drops the kept answer for the old name as well as adding one for the new name.
    EXPECT_EQ(plat::IdentityOf(Path("Notes"), false), std::nullopt);

    ASSERT_EQ(HiddenList::Set(mDir.Path(), "Renamed", true), 0);
    EXPECT_FALSE(notes.Visible()) << "the list as this program wrote it";
    EXPECT_TRUE(HiddenList::Contains(mDir.Path(), "Other"));
    ASSERT_EQ(HiddenList::Set(mDir.Path(), "Other", false), 0);
    ASSERT_EQ(HiddenList::Set(mDir.Path(), "Renamed", false), 0);
    // Clearing both names leaves an empty list, and the layer removes the .hidden file itself
    // rather than leave it empty.
    EXPECT_TRUE(HiddenList::Read(mDir.Path()).isEmpty());
    EXPECT_FALSE(Exists(".hidden")) << "the last name went, so did the list";

    // A list moved away by name is no longer the folder's list.
    ASSERT_EQ(HiddenList::Set(mDir.Path(), "Renamed", true), 0);
    // Moving .hidden away through the layer must also drop the list the layer had kept for the
    // folder.
    ASSERT_EQ(plat::RenameNoReplace(Path(".hidden"), Path("old list")), 0);
    EXPECT_FALSE(HiddenList::Contains(mDir.Path(), "Renamed"));

    fw::FolderItem folder(Path("made"));
    EXPECT_FALSE(folder.Exists());
    ASSERT_TRUE(folder.CreateAsFolder());
    EXPECT_TRUE(folder.Directory());
    ASSERT_TRUE(folder.Delete());
    EXPECT_FALSE(folder.Exists());
}

TEST_F(OneLookTest, WhatWasKeptIsAskedAgainAfterAPause) {
    const plat::OneLook::Scope scope;
    EXPECT_FALSE(Exists("late"));
    EXPECT_FALSE(HiddenList::Contains(mDir.Path(), "late"));
    {
        // The outside changes are made inside the pause; after it the scope is active again but
        // answers afresh.
        const plat::OneLook::Paused paused;
        EXPECT_FALSE(plat::OneLook::Active()) << "other work runs without the scope";
        ASSERT_TRUE(MakeOutside("late"));
        ASSERT_TRUE(WriteFile(Path(".hidden"), "late\n"));
    }
    EXPECT_TRUE(plat::OneLook::Active());
    EXPECT_TRUE(Exists("late"));
    EXPECT_TRUE(HiddenList::Contains(mDir.Path(), "late"));
}
