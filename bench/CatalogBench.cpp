// Saving and loading a catalog of 1,000 items with their three 128-pixel
// pictures, beside plain I/O of the same number of bytes in the same run.
// Pictures are encoded once and kept: a save after the first encodes nothing
// (counter pictures_encoded), while the "fresh pictures" run shows what every
// save would cost if it encoded them all again.
#include "framework/core/Picture.h"
#include "model/AppState.h"
#include "model/FoldersCatalog.h"
#include "model/Veilnest.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int kItems = 1000;
constexpr int kIconSide = 128;

QString catalogPath() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Dranul/Veilnest/Application Settings");
}

// An icon-like picture: a shaded rounded square with a tab, in a colour of its own.
fw::PicturePtr icon(int seed, bool dimmed) {
    fw::PicturePtr picture = fw::Picture::Create(kIconSide, kIconSide);
    QPainter painter(&picture->Image());
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = QColor::fromHsv((seed * 37) % 360, dimmed ? 60 : 180, dimmed ? 240 : 220);
    QLinearGradient shade(0, 0, 0, kIconSide);
    shade.setColorAt(0, colour.lighter(130));
    shade.setColorAt(1, colour.darker(130));
    painter.setBrush(shade);
    painter.setPen(colour.darker(160));
    painter.drawRoundedRect(QRectF(8, 24, 112, 92), 10, 10);
    painter.drawRoundedRect(QRectF(8, 12, 48, 20), 6, 6);
    return picture;
}

fw::PicturePtr maskOf(const fw::PicturePtr& picture) {
    fw::PicturePtr mask = picture->Mask();
    mask->Image().fill(Qt::white);
    QPainter painter(&mask->Image());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::black);
    painter.drawRoundedRect(QRectF(8, 24, 112, 92), 10, 10);
    painter.drawRoundedRect(QRectF(8, 12, 48, 20), 6, 6);
    return mask;
}

void givePictures(Veilnest& item, int n) {
    item.FolderXImage = icon(n, false);
    item.FolderXImageMask = maskOf(item.FolderXImage);
    item.FolderXImageDimmed = icon(n, true);
}

std::shared_ptr<Veilnest> item(int n) {
    auto record = std::make_shared<Veilnest>(nullptr);
    const QString number = QString::number(n);
    record->FolderPath = QStringLiteral("/home/someone/Documents/Projects/") + number;
    record->FolderAliasRecord = QByteArray(120, char(n));
    record->SetFolderTitle(QStringLiteral("Folder number ") + number);
    record->FolderKind = QStringLiteral("Folder");
    record->FolderDirectory = true;
    record->SetFolderVisible(n % 2 == 0);
    record->StatusText = QStringLiteral("Hidden");
    record->ActionButtonCaption = QStringLiteral("Show");
    record->ActionButtonEnabled = true;
    record->CreationDate = QStringLiteral("Monday, 3 May 2021 10:12");
    record->ModificationDate = QStringLiteral("Friday, 7 May 2021 18:40");
    record->SetFolderCreationDate(fw::Date(3703000000.0 + n));
    record->SetFolderModificationDate(fw::Date(3703400000.0 + n));
    record->FoldersText = QStringLiteral("12");
    record->FoldersLongText = QStringLiteral("12 folders");
    record->FilesText = QStringLiteral("340");
    record->FilesLongText = QStringLiteral("340 files");
    record->FolderSize = 1024.0 * 1024.0 * n;
    givePictures(*record, n);
    return record;
}

AppState& state() {
    static AppState* s = [] {
        auto* app = new AppState;
        for (int n = 1; n <= kItems; ++n) app->sf.push_back(item(n));
        return app;
    }();
    return *s;
}

qint64 catalogBytes() { return QFile(catalogPath()).size(); }

void BM_CatalogSave(benchmark::State& bench) {
    AppState& app = state();
    FoldersManagement::SetFoldersInfo();  // the first save encodes every picture once
    const qint64 before = FoldersManagement::PictureEncodingCount();
    for (auto _ : bench) FoldersManagement::SetFoldersInfo();
    bench.counters["items"] = double(app.sf.size());
    bench.counters["file_bytes"] = double(catalogBytes());
    bench.counters["pictures_encoded"] =
        benchmark::Counter(double(FoldersManagement::PictureEncodingCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CatalogSave)->Unit(benchmark::kMillisecond);

// Every picture new before each save: what a save costs when it has to encode them all.
void BM_CatalogSaveFreshPictures(benchmark::State& bench) {
    AppState& app = state();
    const qint64 before = FoldersManagement::PictureEncodingCount();
    for (auto _ : bench) {
        bench.PauseTiming();
        for (int n = 0; n < kItems; ++n) givePictures(*app.sf[size_t(n)], n + 1);
        bench.ResumeTiming();
        FoldersManagement::SetFoldersInfo();
    }
    bench.counters["pictures_encoded"] =
        benchmark::Counter(double(FoldersManagement::PictureEncodingCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CatalogSaveFreshPictures)->Unit(benchmark::kMillisecond);

void BM_CatalogLoad(benchmark::State& bench) {
    AppState& app = state();
    FoldersManagement::SetFoldersInfo();
    auto saved = app.sf;
    for (auto _ : bench) {
        app.sf.clear();
        FoldersManagement::GetFoldersInfo();
        if (app.sf.size() != saved.size()) bench.SkipWithError("the catalog did not load whole");
    }
    app.sf = saved;
    bench.counters["file_bytes"] = double(catalogBytes());
}
// The first load of a process also pays for the memory of 4,000 fresh pictures.
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same number of bytes, written the way the catalog is (beside, flushed
// to disk, renamed over) and read back whole.
void BM_PlainWrite(benchmark::State& bench) {
    const QByteArray bytes(catalogBytes(), 'x');
    const QByteArray target = QFile::encodeName(catalogPath() + QStringLiteral(".plain"));
    const QByteArray temporary = target + ".tmp";
    for (auto _ : bench) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0) {
            bench.SkipWithError("write failed");
        }
        ::close(fd);
        ::rename(temporary.constData(), target.constData());
    }
    bench.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& bench) {
    for (auto _ : bench) {
        QFile in(catalogPath() + QStringLiteral(".plain"));
        if (!in.open(QIODevice::ReadOnly)) bench.SkipWithError("run BM_PlainWrite first");
        benchmark::DoNotOptimize(in.readAll());
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the real catalog: every run gets folders of its own.
    testsupport::TemporaryHome home;
    QCoreApplication qt(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
