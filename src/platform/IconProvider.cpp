#include "platform/IconProvider.h"

#include "platform/ItemKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace plat {

namespace {

const QString kThemeWhenNone = QStringLiteral("Adwaita");
// The freedesktop names of a folder and of a blank document; the last is what
// file managers show for an empty file.
const QString kFolderIconName = QStringLiteral("folder");
const QStringList kBlankFileIconNames = {QStringLiteral("text-x-generic"),
                                         QStringLiteral("application-octet-stream")};

bool ThemeInstalled(const QString& theme) {
    for (const QString& folder : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) return true;
    }
    return false;
}

// A platform without a theme of its own (offscreen, minimal) doesn't look in
// the folders where the freedesktop icon themes are installed either.
void AddFreedesktopIconFolders() {
    QStringList paths = QIcon::themeSearchPaths();
    QStringList folders = {QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders.append(data + QStringLiteral("/icons"));
    }
    bool added = false;
    for (const QString& folder : folders) {
        if (paths.contains(folder) || !QFileInfo(folder).isDir()) continue;
        paths.append(folder);
        added = true;
    }
    if (added) QIcon::setThemeSearchPaths(paths);
}

// `image` as a size x size straight-alpha image, scaled to fit and centred
// where the theme had no picture of exactly that size; counted in pixels,
// whatever ratio the image carries.
QImage Fitted(QImage image, int size) {
    image.setDevicePixelRatio(1.0);
    if (image.isNull()) {
        QImage clear(size, size, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        return clear;
    }
    if (image.width() == size && image.height() == size) return image.convertToFormat(QImage::Format_ARGB32);
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

// A disabled look of our own, for where the platform draws none: the icon's
// shape kept, its colours turned to light greys.
QImage Greyed(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = 110 + qGray(line[x]) * 135 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return out;
}

}  // namespace

IconProvider::IconProvider(Fallbacks fallbacks) : mFallbacks(std::move(fallbacks)) {}

bool IconProvider::ThemeUsable() {
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

void IconProvider::ChooseTheme() {
    // Only ever runs on the GUI thread, so a plain flag will do.
    static bool chosen = false;
    if (chosen || !ThemeUsable()) return;
    chosen = true;
    const QString current = QIcon::themeName();
    // "hicolor" is only the base every theme falls back to: it has no folder
    // or document icons of its own.
    const bool noTheme = current.isEmpty() || current == QStringLiteral("hicolor");
    if (noTheme) AddFreedesktopIconFolders();
    if (!ThemeInstalled(kThemeWhenNone)) return;
    if (noTheme) {
        QIcon::setThemeName(kThemeWhenNone);
    } else if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor")) {
        QIcon::setFallbackThemeName(kThemeWhenNone);
    }
}

QStringList IconProvider::IconNamesFor(const QString& path) {
    QMimeType type = ItemKind::MimeTypeOf(path);
    if (!type.isValid()) {
        static const QMimeDatabase database;
        type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    }
    if (type.name() == QStringLiteral("inode/directory")) return {kFolderIconName};
    QStringList names;
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    for (const QString& name : kBlankFileIconNames) {
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

QString IconProvider::ThemeKey() {
    ChooseTheme();
    if (!ThemeUsable()) return {};
    return QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName() + QLatin1Char('\n') +
           QIcon::themeSearchPaths().join(QLatin1Char('\n'));
}

QImage IconProvider::ItemIcon(const QString& path, int size, Look look, qreal ratio) const {
    return NamedIcon(IconNamesFor(path), size, look, ratio);
}

QImage IconProvider::NamedIcon(const QStringList& names, int size, Look look, qreal ratio) const {
    const bool folder = names.size() == 1 && names.front() == kFolderIconName;
    return Render(names, folder ? mFallbacks.folder : mFallbacks.file, size, look, ratio);
}

QImage IconProvider::GenericFolderIcon(int size, Look look, qreal ratio) const {
    return Render({kFolderIconName}, mFallbacks.folder, size, look, ratio);
}

QImage IconProvider::GenericFileIcon(int size, Look look, qreal ratio) const {
    return Render(kBlankFileIconNames, mFallbacks.file, size, look, ratio);
}

QImage IconProvider::Render(const QStringList& names, const QImage& fallback, int size, Look look,
                            qreal ratio) const {
    if (size < 1) return {};
    if (!(ratio > 0)) ratio = 1.0;
    // The icon fills pixels, size x size of them at ratio 1.
    const int pixels = std::max(1, qRound(size * ratio));
    const auto atRatio = [ratio](QImage image) {
        image.setDevicePixelRatio(ratio);
        return image;
    };
    ChooseTheme();
    if (ThemeUsable()) {
        for (const QString& name : names) {
            if (!QIcon::hasThemeIcon(name)) continue;
            const QIcon icon = QIcon::fromTheme(name);
            // The theme draws the icon for the pixels it will fill, so an icon
            // for a screen of ratio 2 has the detail of one twice as large.
            const QImage normal = Fitted(icon.pixmap(QSize(size, size), ratio, QIcon::Normal).toImage(), pixels);
            if (look == Look::Normal) return atRatio(normal);
            // A plain QGuiApplication draws the disabled mode like the normal one;
            // only a widget style greys it.
            const QImage disabled = Fitted(icon.pixmap(QSize(size, size), ratio, QIcon::Disabled).toImage(), pixels);
            return atRatio(disabled == normal ? Greyed(normal) : disabled);
        }
    }
    const QImage picture = Fitted(fallback, pixels);
    return atRatio(look == Look::Normal ? picture : Greyed(picture));
}

}  // namespace plat
