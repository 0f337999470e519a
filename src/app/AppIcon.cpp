/*
 * Makes two icons. The alerts' application icon is copied from a bundle picture and its mask into
 * app.AppIcon, either at launch or on demand. The windows' QIcon is backed by an engine that reads
 * its file only when a size, pixmap or paint is first asked for. All clones of that engine share
 * one Loaded record, so the file is read once for every copy, and a weak pointer to the latest
 * record lets DeferredWindowIconRead report the read without keeping the icon alive.
 */
#include "app/AppIcon.h"

#include "model/AppState.h"
#include "model/BundlePictures.h"

#include <QIconEngine>

#include <memory>
#include <optional>

fw::PicturePtr CopyWithMask(const fw::PicturePtr& source, const fw::PicturePtr& mask) {
    if (!source) return nullptr;
    fw::PicturePtr copy =
        fw::Picture::CreateAtScreenDepth(source->Width(), source->Height(), source->DevicePixelRatio());
    // Creation can fail; the caller then gets nullptr, just as for a missing source.
    if (!copy) return nullptr;
    copy->Graphics().DrawPicture(source, 0, 0);
    if (mask) copy->Mask()->Graphics().DrawPicture(mask, 0, 0);
    return copy;
}

fw::PicturePtr BuildAppIcon(AppState& app) {
    // Replaces whatever AppIcon held, with nullptr when a picture is missing.
    app.AppIcon = CopyWithMask(AppAlertIconX(), AppAlertIconXMask());
    return app.AppIcon;
}

fw::PicturePtr EnsureAppIcon(AppState& app) {
    // A failed build leaves AppIcon empty, so each later call tries again.
    if (!app.AppIcon) BuildAppIcon(app);
    return app.AppIcon;
}

namespace {

// The icon read from its file on first use. Copies (Qt clones engines) share
// what was read.
class DeferredIconEngine : public QIconEngine {
public:
    struct Loaded {
        QString path;
        std::optional<QIcon> icon;
    };

    explicit DeferredIconEngine(std::shared_ptr<Loaded> loaded) : mLoaded(std::move(loaded)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // Asked by QIcon::isNull(), which should not read the picture: the file is ours.
    bool isNull() override { return mLoaded->icon && mLoaded->icon->isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(mLoaded); }

private:
    QIcon& Icon() {
        // Every query passes here; the first one reads the file and keeps the result, even a null
        // icon, so no copy reads it again.
        if (!mLoaded->icon) mLoaded->icon = QIcon(mLoaded->path);
        return *mLoaded->icon;
    }

    std::shared_ptr<Loaded> mLoaded;
};

// Weak, so it never keeps a record alive: once every engine copy is gone it expires and
// DeferredWindowIconRead answers false.
std::weak_ptr<DeferredIconEngine::Loaded> gLastWindowIcon;

}  // namespace

QIcon DeferredWindowIcon(const QString& path) {
    auto loaded = std::make_shared<DeferredIconEngine::Loaded>();
    loaded->path = path;
    gLastWindowIcon = loaded;
    return QIcon(new DeferredIconEngine(std::move(loaded)));
}

bool DeferredWindowIconRead() {
    const std::shared_ptr<DeferredIconEngine::Loaded> loaded = gLastWindowIcon.lock();
    return loaded && loaded->icon.has_value();
}
