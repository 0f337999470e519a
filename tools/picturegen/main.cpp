// Draws every picture the program ships and writes them as PNG files, named
// as the program asks for them. Run at build time:
//
//   veilnest_picturegen <output folder> [--sheet <contact sheet.png>]
//
// Each picture the program draws itself is written twice: "name.png", and
// "name@2x.png" with twice the pixels each way, for screens of a device pixel
// ratio of 2. Both are drawn from the same shapes, so the double is as sharp
// as text on such a screen rather than an enlarged copy.
//
// A masked picture is written as two files: its colours (white where it is
// fully clear, edge pixels at their true colour) and a grey mask, black where
// it is opaque. Pictures that stand on their own keep their alpha channel.
#include "Art.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

struct Written {
    QString name;
    QImage look;  // how the program will show it, for the contact sheet
};

class Writer {
public:
    explicit Writer(QDir folder) : mFolder(std::move(folder)) {}

    bool ok() const { return mOk; }
    // What the file names end in before ".png": "" or "@2x".
    void SetSuffix(const QString& suffix) { mSuffix = suffix; }
    bool Doubles() const { return !mSuffix.isEmpty(); }
    const std::vector<Written>& written() const { return mWritten; }

    // Colours of a masked picture. With whiteIsClear the picture is shown in
    // the mode that leaves white undrawn, so no pixel of its shape may be
    // pure white.
    void Colours(const QString& name, const QImage& art, const QImage& mask, bool whiteIsClear = false) {
        const QImage straight = art.convertToFormat(QImage::Format_ARGB32);
        QImage colours(art.size(), QImage::Format_RGB32);
        for (int y = 0; y < art.height(); ++y) {
            for (int x = 0; x < art.width(); ++x) {
                const QRgb pixel = straight.pixel(x, y);
                QRgb rgb = qAlpha(pixel) == 0 ? 0xFFFFFFu : (pixel & 0xFFFFFFu);
                if (whiteIsClear && qAlpha(pixel) != 0 && rgb == 0xFFFFFFu) rgb = 0xFEFEFEu;
                colours.setPixel(x, y, 0xFF000000u | rgb);
            }
        }
        Save(name, colours, Composite(colours, mask, whiteIsClear));
    }

    // The grey mask of one or more drawings of the same shape.
    QImage Mask(const QString& name, const std::vector<QImage>& arts) {
        QImage mask(arts.front().size(), QImage::Format_Grayscale8);
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                int alpha = 0;
                for (const QImage& art : arts) alpha = std::max(alpha, qAlpha(art.pixel(x, y)));
                mask.setPixel(x, y, qRgb(255 - alpha, 255 - alpha, 255 - alpha));
            }
        }
        Save(name, mask, mask.convertToFormat(QImage::Format_ARGB32));
        return mask;
    }

    void WithAlpha(const QString& name, const QImage& art) {
        const QImage straight = art.convertToFormat(QImage::Format_ARGB32);
        Save(name, straight, straight);
    }

    void Opaque(const QString& name, const QImage& art) {
        const QImage flat = art.convertToFormat(QImage::Format_RGB32);
        Save(name, flat, flat.convertToFormat(QImage::Format_ARGB32));
    }

private:
    static QImage Composite(const QImage& colours, const QImage& mask, bool whiteIsClear) {
        QImage look(colours.size(), QImage::Format_ARGB32);
        for (int y = 0; y < look.height(); ++y) {
            for (int x = 0; x < look.width(); ++x) {
                const QRgb rgb = colours.pixel(x, y) & 0xFFFFFFu;
                int alpha = 255 - qGray(mask.pixel(x, y));
                if (whiteIsClear && rgb == 0xFFFFFFu) alpha = 0;
                look.setPixel(x, y, (QRgb(alpha) << 24) | rgb);
            }
        }
        return look;
    }

    void Save(const QString& name, const QImage& image, const QImage& look) {
        const QString path = mFolder.filePath(name + mSuffix + QStringLiteral(".png"));
        QImage pixels = image;
        pixels.setDevicePixelRatio(1.0);
        if (!pixels.save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << '\n';
            mOk = false;
        }
        if (!Doubles()) mWritten.push_back({name, look});
    }

    QDir mFolder;
    QString mSuffix;
    bool mOk = true;
    std::vector<Written> mWritten;
};

void DrawEverything(Writer& out) {
    using art::RevealLook;

    const QImage off = art::Switch(0, false);
    const QImage switchMask = out.Mask(QStringLiteral("switch-mask"), {off, art::Switch(1, false)});
    out.Colours(QStringLiteral("switchOff"), off, switchMask);
    out.Colours(QStringLiteral("switchOffPressed"), art::Switch(0, true), switchMask);
    out.Colours(QStringLiteral("switchOn"), art::Switch(1, false), switchMask);
    out.Colours(QStringLiteral("switchOnPressed"), art::Switch(1, true), switchMask);
    // The one frame between the ends of a slide: on its way off, and on its way on.
    out.Colours(QStringLiteral("switch-move-from-left"), art::Switch(0.4, false), switchMask);
    out.Colours(QStringLiteral("switch-move-from-right"), art::Switch(0.6, false), switchMask);

    const QImage reveal = art::Reveal(RevealLook::Normal);
    const QImage revealMask = out.Mask(QStringLiteral("RevealMask"), {reveal});
    out.Colours(QStringLiteral("Reveal"), reveal, revealMask);
    out.Colours(QStringLiteral("RevealPressed"), art::Reveal(RevealLook::Pressed), revealMask);
    out.Colours(QStringLiteral("RevealRollover"), art::Reveal(RevealLook::Rollover), revealMask);
    out.Colours(QStringLiteral("Reveal_Selected"), art::Reveal(RevealLook::Selected), revealMask);

    out.Opaque(QStringLiteral("AddButton"), art::ListButton(true));
    out.Opaque(QStringLiteral("RemoveButtin"), art::ListButton(false));

    out.WithAlpha(QStringLiteral("poof"), art::PoofStrip());

    const QImage cancel = art::CancelButton();
    out.Colours(QStringLiteral("CancelPict"), cancel, out.Mask(QStringLiteral("CancelPictMask"), {cancel}));

    // The icon the desktop shows for the program (launcher, task bar, window),
    // large enough as it is.
    if (!out.Doubles()) out.WithAlpha(QStringLiteral("veilnest"), art::AppIcon(256));

    const QImage appIcon = art::AppIcon(64);
    const QImage appMask = out.Mask(QStringLiteral("AppAlertIconXMask"), {appIcon});
    out.Colours(QStringLiteral("AppAlertIconX"), appIcon, appMask, true);

    const QImage opened = art::PadLock(true);
    const QImage closed = art::PadLock(false);
    const QImage padMask = out.Mask(QStringLiteral("PadLockIconXMask"), {opened, closed});
    out.Colours(QStringLiteral("openedPadLockIconX"), opened, padMask, true);
    out.Colours(QStringLiteral("closedPadLockIconX"), closed, padMask, true);

    const QImage question = art::QuestionMarkBadge();
    out.Colours(QStringLiteral("QuestionMark"), question, out.Mask(QStringLiteral("QuestionMarkMask"), {question}));

    const QImage general = art::GeneralPreferencesIcon();
    out.Colours(QStringLiteral("GeneralPreferences"), general,
                out.Mask(QStringLiteral("GeneralPreferencesMask"), {general}));
    const QImage updates = art::UpdatesPreferencesIcon();
    out.Colours(QStringLiteral("PrefsVersionCheckIcon"), updates,
                out.Mask(QStringLiteral("PrefsVersionCheckMask"), {updates}));

    const QImage folder = art::GenericFolderIcon();
    out.Colours(QStringLiteral("GenericFolderIcon"), folder, out.Mask(QStringLiteral("GenericFolderIconMask"), {folder}));
    const QImage document = art::GenericDocumentIcon();
    out.Colours(QStringLiteral("GenericDocumentIcon"), document,
                out.Mask(QStringLiteral("GenericDocumentIconMask"), {document}));

    out.WithAlpha(QStringLiteral("UpdateIcon1"), art::UpdateIcon(1));
    out.WithAlpha(QStringLiteral("UpdateIcon2"), art::UpdateIcon(2));

    out.Opaque(QStringLiteral("AboutBanner"), art::AboutBanner());
    out.WithAlpha(QStringLiteral("Dranul Logo"), art::MakerLogo());
}

// Every picture as the program shows it, small ones enlarged, on light and
// dark grounds, so a reviewer can judge them side by side.
QImage ContactSheet(const std::vector<Written>& pictures) {
    constexpr int cellWidth = 300;
    constexpr int columns = 4;
    std::vector<int> heights;
    for (const Written& w : pictures) {
        const int scale = std::max(1, std::min(4, 96 / std::max(w.look.width(), w.look.height()) + 1));
        heights.push_back(std::min(w.look.height() * scale, 330) + 28);
    }
    int sheetHeight = 0;
    for (std::size_t i = 0; i < pictures.size(); i += columns) {
        int row = 0;
        for (std::size_t j = i; j < std::min(pictures.size(), i + columns); ++j) row = std::max(row, heights[j]);
        sheetHeight += row;
    }
    QImage sheet(cellWidth * columns, sheetHeight, QImage::Format_RGB32);
    sheet.fill(QColor(0xF5, 0xF5, 0xF5));
    QPainter p(&sheet);
    p.setFont(art::UiFont(11, false));
    int top = 0;
    for (std::size_t i = 0; i < pictures.size(); i += columns) {
        int row = 0;
        for (std::size_t j = i; j < std::min(pictures.size(), i + columns); ++j) {
            const Written& w = pictures[j];
            const int scale = std::max(1, std::min(4, 96 / std::max(w.look.width(), w.look.height()) + 1));
            const QSize shown = (w.look.size() * scale).boundedTo(QSize(cellWidth / 2 - 6, 330));
            const int left = int(j - i) * cellWidth;
            p.fillRect(QRect(left, top, cellWidth / 2, shown.height() + 8), QColor(0xEC, 0xEC, 0xEC));
            p.fillRect(QRect(left + cellWidth / 2, top, cellWidth / 2, shown.height() + 8), QColor(0x3A, 0x3F, 0x46));
            const QImage big = w.look.scaled(shown, Qt::KeepAspectRatio, Qt::FastTransformation);
            p.drawImage(left + 4, top + 4, big);
            p.drawImage(left + cellWidth / 2 + 4, top + 4, big);
            p.setPen(Qt::black);
            p.drawText(left + 4, top + shown.height() + 22,
                       QStringLiteral("%1  %2x%3").arg(w.name).arg(w.look.width()).arg(w.look.height()));
            row = std::max(row, heights[j]);
        }
        top += row;
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed to draw into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: veilnest_picturegen <output folder> [--sheet <file.png>]\n";
        return 2;
    }
    QDir folder(args.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot make " << args.at(1) << '\n';
        return 1;
    }

    Writer out(folder);
    DrawEverything(out);
    art::SetScale(2);
    out.SetSuffix(QStringLiteral("@2x"));
    DrawEverything(out);
    art::SetScale(1);

    const qsizetype sheetAt = args.indexOf(QStringLiteral("--sheet"));
    if (sheetAt > 0 && sheetAt + 1 < args.size()) {
        if (!ContactSheet(out.written()).save(args.at(sheetAt + 1), "PNG")) return 1;
    }
    return out.ok() ? 0 : 1;
}
