#include "controls/ChooseFolderItems.h"

#include "framework/core/Application.h"
#include "framework/core/Yield.h"
#include "framework/ui/ForeignModal.h"
#include "framework/ui/Window.h"
#include "platform/HiddenList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>

#include <tuple>

namespace {

// Leaves out the names a folder's ".hidden" lists, as the desktop's file
// managers do; dot names are left out by the dialog's own filter.
class HiddenListFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QModelIndex index = files->index(row, 0, parent);
        const QString folder = files->filePath(parent);
        auto listed = mListed.constFind(folder);
        if (listed == mListed.constEnd()) {
            const QStringList names = plat::HiddenList::Read(folder);
            listed = mListed.insert(folder, QSet<QString>(names.cbegin(), names.cend()));
        }
        return !listed->contains(files->fileName(index));
    }

private:
    mutable QHash<QString, QSet<QString>> mListed;
};

// The file dialog, taught to choose folders as well as files: its action
// button takes whatever is selected instead of opening a selected folder
// (a double click still opens one).
class ItemsFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList Chosen() const { return mChosen; }

    void accept() override {
        QStringList chosen;
        for (const QString& path : selectedFiles()) {
            const QFileInfo info(path);
            // A link counts as there even when what it points to is gone.
            if (!info.exists() && !info.isSymLink()) return;
            chosen << path;
        }
        if (chosen.isEmpty()) return;
        mChosen = chosen;
        QDialog::accept();
    }

    // The prompt above everything else.
    void AddMessage(const QString& message) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (grid == nullptr || message.isEmpty()) return;
        std::vector<std::tuple<QLayoutItem*, int, int, int, int>> items;
        for (int i = grid->count() - 1; i >= 0; --i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            items.emplace_back(grid->takeAt(i), row, column, rowSpan, columnSpan);
        }
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const auto& [item, row, column, rowSpan, columnSpan] = *it;
            grid->addItem(item, row + 1, column, rowSpan, columnSpan);
        }
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(message);
        label->setWordWrap(true);
        label->setObjectName(QStringLiteral("MessageLabel"));
        grid->addWidget(label, 0, 0, 1, -1);
    }

private:
    QStringList mChosen;
};

}  // namespace

// The dialog object: it opens the file dialog and hands its end to the
// ChooseFolderItems that made it, which it keeps alive until then.
class ChooseFolderItems::myNavigation : public std::enable_shared_from_this<myNavigation> {
public:
    explicit myNavigation(std::shared_ptr<ChooseFolderItems> owner) : cf(std::move(owner)) {}
    ~myNavigation() { Close(); }
    myNavigation(const myNavigation&) = delete;
    myNavigation& operator=(const myNavigation&) = delete;

    void ShowChooseObjectDialog(const ChooseFolderItems& options, QWidget* parentWidget) {
        auto* dialog = new ItemsFileDialog(parentWidget);
        mDialog = dialog;
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(options.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog->setOption(QFileDialog::DontResolveSymlinks, options.DontResolveAlias);
        dialog->setFilter(options.AllowHiddenItems ? dialog->filter() | QDir::Hidden
                                                   : dialog->filter() & ~QDir::Hidden);
        if (!options.AllowHiddenItems) dialog->setProxyModel(new HiddenListFilter(dialog));
        if (!options.Title.isEmpty()) dialog->setWindowTitle(options.Title);
        if (!options.Caption.isEmpty()) dialog->setLabelText(QFileDialog::Accept, options.Caption);
        dialog->AddMessage(options.Message);
        dialog->setDirectory(StartFolder(options));
        dialog->setWindowModality(parentWidget != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

        std::weak_ptr<myNavigation> self = weak_from_this();
        QObject::connect(dialog, &QDialog::finished, dialog, [self](int result) {
            if (auto navigation = self.lock()) navigation->Closed(result);
        });
        dialog->open();
        fw::ReportForeignModal(dialog);
    }

    QFileDialog* Dialog() const { return mDialog; }

    // Never the program's working folder, which means nothing to the user of
    // a program started from the desktop.
    static QString StartFolder(const ChooseFolderItems& options) {
        if (options.StartLocation) return options.StartLocation->NativePath();
        if (options.Parent != nullptr && !options.Parent->DialogFolder.isEmpty()) return options.Parent->DialogFolder;
        return QDir::homePath();
    }

    // Idempotent.
    void Close() {
        if (!mDialog) return;
        ItemsFileDialog* dialog = mDialog;
        mDialog = nullptr;
        QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
        if (dialog->isVisible()) dialog->reject();
        dialog->deleteLater();
    }

private:
    void Closed(int result) {
        // Keeps this object alive to the end of this handler, whatever the
        // owner's destructor drops.
        const std::shared_ptr<myNavigation> keep = shared_from_this();
        std::shared_ptr<ChooseFolderItems> owner = std::move(cf);
        std::optional<QStringList> chosen;
        if (result == QDialog::Accepted && mDialog) chosen = mDialog->Chosen();
        const QString leftIn = mDialog ? mDialog->directory().absolutePath() : QString();
        const QPointer<ItemsFileDialog> dialog = mDialog;
        Close();
        if (!owner) return;
        // The window that asked may be gone already (the dialog may end after
        // it), or go before the items come: nothing is written into it then.
        const fw::LifeWatch parent = owner->mParentLife;
        if (owner->Parent != nullptr && parent.Alive()) {
            // The next dialog opens where this one was left, chosen or cancelled.
            if (!leftIn.isEmpty()) owner->Parent->DialogFolder = leftIn;
            ++owner->Parent->HandOversWaiting;
        } else {
            owner->Parent = nullptr;
        }
        // The items are handed over once the dialog has gone, from the event
        // loop: what adding them shows (a refusal's alert, the turns a batch
        // gives the event loop) must not run inside the dialog's own signal,
        // while the hidden dialog and its models are still there for a screen
        // reader to ask after. A close of the window meanwhile waits for them.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner = std::move(owner), chosen = std::move(chosen), dialog, parent] {
                delete dialog.data();
                if (owner->Parent != nullptr && parent.Alive()) {
                    --owner->Parent->HandOversWaiting;
                } else {
                    owner->Parent = nullptr;
                }
                // Nothing may leave the event loop's call: a failure is
                // reported the way every event's is.
                fw::Application::Guard([&] { owner->Done(chosen); });
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<ChooseFolderItems> cf;
    QPointer<ItemsFileDialog> mDialog;
};

ChooseFolderItems::ChooseFolderItems() = default;

ChooseFolderItems::~ChooseFolderItems() {
    if (n) n->Close();
    n.reset();
}

void ChooseFolderItems::Show() {
    Selection.clear();
    mParentLife = Parent != nullptr ? Parent->Life.Watch() : fw::LifeWatch();
    QWidget* parentWidget = nullptr;
    if (auto* window = dynamic_cast<fw::Window*>(Parent)) parentWidget = window->Widget();
    if (n) n->Close();
    n = std::make_shared<myNavigation>(shared_from_this());
    n->ShowChooseObjectDialog(*this, parentWidget);
}

void ChooseFolderItems::Done(const std::optional<QStringList>& result) {
    if (result) {
        for (const QString& path : *result) {
            if (fw::FolderItemPtr item = fw::FolderItem::FromPath(path)) Selection.push_back(item);
            fw::Yield();
        }
    }
    if (Parent == nullptr) return;
    // The window forgets the dialog even when adding the items fails, or its
    // add button would stay waiting for a dialog that is gone. Last thing
    // done: it may release this object.
    struct Forget {
        ChooseFolderItemsParent* parent;
        const ChooseFolderItems* dialog;
        ~Forget() {
            // A dialog opened since is not this one.
            if (parent->cfm.get() == dialog) parent->cfm.reset();
        }
    } forget{Parent, this};
    Parent->AddFolderItems(Selection);
}

QFileDialog* ChooseFolderItems::Dialog() const { return n ? n->Dialog() : nullptr; }
