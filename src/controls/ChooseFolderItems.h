#pragma once

#include "framework/core/FolderItem.h"
#include "framework/core/Lifetime.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ChooseFolderItems;
class QFileDialog;

// What the window that opens the dialog offers it (the main window).
class ChooseFolderItemsParent {
public:
    virtual ~ChooseFolderItemsParent() = default;
    // Gets the chosen items, in the order the dialog gave them; none after a cancel.
    virtual void AddFolderItems(const std::vector<fw::FolderItemPtr>& items) = 0;

    // The window's hold on the open dialog's object; cleared when the dialog ends.
    std::shared_ptr<ChooseFolderItems> cfm;
    // The folder the window's last dialog showed when it ended; empty before.
    QString DialogFolder;
    // The chosen items come from the event loop once the dialog has gone,
    // and only while the window lives.
    fw::Lifetime Life;
    // Dialogs that have ended whose items (none after a cancel) have not been
    // handed over yet: the window's close waits for them.
    int HandOversWaiting = 0;
};

// The dialog that picks files and folders to add to the list: several at
// once, as a sheet of its parent window. Show returns at once; once the
// dialog has ended and gone, the chosen items go to the parent's
// AddFolderItems, from the event loop.
//
// The dialog lists hidden items (dot names, and names in their folder's
// ".hidden") only with AllowHiddenItems, and with DontResolveAlias a chosen
// symbolic link is returned as the link itself. Make it with
// std::make_shared: while the dialog is open it keeps itself alive.
class ChooseFolderItems : public std::enable_shared_from_this<ChooseFolderItems> {
public:
    ChooseFolderItems();
    virtual ~ChooseFolderItems();
    ChooseFolderItems(const ChooseFolderItems&) = delete;
    ChooseFolderItems& operator=(const ChooseFolderItems&) = delete;

    QString Message;  // the prompt shown in the dialog
    QString Title;    // the dialog's title; empty: the dialog's own
    QString Caption;  // the action button's label; empty: the dialog's own
    bool Multiple = true;
    std::vector<fw::FolderItemPtr> Selection;
    qint32 Mode = 0;  // not used by the dialog
    // The folder the dialog opens in; without one, the folder the parent's
    // last dialog was left in, or the home folder for the parent's first.
    fw::FolderItemPtr StartLocation;
    ChooseFolderItemsParent* Parent = nullptr;  // a sheet of it when it is a window
    bool AllowHiddenItems = false;
    bool DontResolveAlias = false;

    virtual void Show();
    // The dialog has ended and gone: result holds the chosen paths, nullopt
    // when it ended without a choice. Fills Selection and hands it to Parent.
    virtual void Done(const std::optional<QStringList>& result);

    // The dialog while it is open, else nullptr.
    QFileDialog* Dialog() const;

private:
    class myNavigation;

    std::shared_ptr<myNavigation> n;
    // Taken as the dialog opens: the window may go while it is open.
    fw::LifeWatch mParentLife;
};
