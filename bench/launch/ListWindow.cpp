// The anchor of LaunchBench: a plain Qt widget program that does the job of
// our main window the plain way. A window with a menu bar, a list of the items
// of a folder (the file's name and its icon from the icon theme, one row
// each, the first selected) and a text pane about the selected item. Once the
// window is drawn it reports as Report.h says, and ends.
//
//   LaunchBenchListWindow FOLDER
#include "Report.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QSplitter>

namespace {

// The theme our program falls back on when the desktop names none: the rows
// show the same pictures.
void ChooseIconTheme() {
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QStringLiteral("hicolor")) return;
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QIcon IconFor(const QFileInfo& entry, const QMimeDatabase& types) {
    if (entry.isDir()) return QIcon::fromTheme(QStringLiteral("folder"));
    const QMimeType type = types.mimeTypeForFile(entry, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

QString Description(const QFileInfo& entry) {
    return QStringLiteral("Name: %1\nWhere: %2\nKind: %3\nSize: %4 bytes\nModified: %5")
        .arg(entry.fileName(), entry.absolutePath(),
             entry.isDir() ? QStringLiteral("Folder") : QStringLiteral("Document"))
        .arg(entry.size())
        .arg(entry.lastModified().toString(Qt::TextDate));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ChooseIconTheme();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("List"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Add…"));
    file->addAction(QStringLiteral("Remove"));
    file->addSeparator();
    file->addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    edit->addAction(QStringLiteral("Copy"));
    window.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));

    auto* splitter = new QSplitter(&window);
    auto* list = new QListWidget(splitter);
    list->setIconSize(QSize(32, 32));
    auto* pane = new QPlainTextEdit(splitter);
    pane->setReadOnly(true);
    splitter->setSizes({300, 350});
    window.setCentralWidget(splitter);

    const QMimeDatabase types;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) new QListWidgetItem(IconFor(entry, types), entry.fileName(), list);
    if (!entries.isEmpty()) {
        list->setCurrentRow(0);
        pane->setPlainText(Description(entries.front()));
    }

    app.installEventFilter(
        new launchbench::FirstPaintWatch([&window](const QWidget* top) { return top == &window; }));
    window.resize(650, 480);
    window.show();
    return app.exec();
}
