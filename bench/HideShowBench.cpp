// Hiding and then showing 1,000 items of one folder through their records,
// beside the plain system calls of the same work: a no-replace rename and a
// rewrite of the folder's .hidden list per item (read, write a temporary file,
// fsync, rename over), as the record does. The bare renames are timed too, to
// show what the list costs.
#include "model/Veilnest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kItems = 1000;

QString nameOf(int i) { return QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')); }

// A fresh folder of kItems small files.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        for (int i = 0; i < kItems; ++i) {
            QFile file(path(nameOf(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) std::abort();
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

QByteArray readAll(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[16384];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// One change of the list, durable as the program makes it.
void rewriteList(const QByteArray& list, const QByteArray& name, bool hidden) {
    QList<QByteArray> lines = readAll(list).split('\n');
    lines.removeAll(QByteArray());
    if (hidden) lines.append(name); else lines.removeAll(name);
    if (lines.isEmpty()) {
        ::unlink(list.constData());
        return;
    }
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + '\n';
    const QByteArray temp = list + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temp.constData(), list.constData()) != 0) {
        std::abort();
    }
}

void BM_RecordsHideThenShow(benchmark::State& state) {
    Folder folder;
    std::vector<std::unique_ptr<Veilnest>> records;
    for (int i = 0; i < kItems; ++i) {
        records.push_back(std::make_unique<Veilnest>(fw::FolderItem::FromPath(folder.path(nameOf(i)))));
    }
    for (auto _ : state) {
        for (auto& record : records) {
            if (record->Hide() != Veilnest::kDone) state.SkipWithError("hide failed");
        }
        for (auto& record : records) {
            if (record->Show() != Veilnest::kDone) state.SkipWithError("show failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems * 2);
}

void BM_PlainRenameAndListHideThenShow(benchmark::State& state) {
    Folder folder;
    const QByteArray list = native(folder.path(QStringLiteral(".hidden")));
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            const QByteArray hiddenName = native(QLatin1Char('.') + nameOf(i));
            if (!renameNoReplace(native(folder.path(nameOf(i))), native(folder.path(QLatin1Char('.') + nameOf(i))))) {
                state.SkipWithError("rename failed");
            }
            rewriteList(list, hiddenName, true);
        }
        for (int i = 0; i < kItems; ++i) {
            const QByteArray hiddenName = native(QLatin1Char('.') + nameOf(i));
            if (!renameNoReplace(native(folder.path(QLatin1Char('.') + nameOf(i))), native(folder.path(nameOf(i))))) {
                state.SkipWithError("rename failed");
            }
            rewriteList(list, hiddenName, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems * 2);
}

void BM_PlainRenamesOnly(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            renameNoReplace(native(folder.path(nameOf(i))), native(folder.path(QLatin1Char('.') + nameOf(i))));
        }
        for (int i = 0; i < kItems; ++i) {
            renameNoReplace(native(folder.path(QLatin1Char('.') + nameOf(i))), native(folder.path(nameOf(i))));
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems * 2);
}

BENCHMARK(BM_RecordsHideThenShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainRenameAndListHideThenShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainRenamesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The record asks for the running program's path.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
