// The folder-size walker on a generated tree of 20,000 files in 400 folders
// (20 top folders, each with 20 subfolders of 50 files), beside a plain
// single-threaded opendir/lstat walk of the same tree in the same run. The
// walker is timed with its default number of workers and with one, so the gain
// of the parallel listing shows apart from the cost of the walk itself. The
// page cache is warm after the first iteration, as it is for a user who opens
// the same folder's info twice.
#include "platform/DirectorySize.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kTop = 20;
constexpr int kSub = 20;
constexpr int kFiles = 50;

struct Tree {
    QTemporaryDir dir;
    Tree() {
        for (int t = 0; t < kTop; ++t)
            for (int s = 0; s < kSub; ++s) {
                const QString folder = dir.filePath(QStringLiteral("t%1/s%2").arg(t).arg(s));
                if (!QDir().mkpath(folder)) std::abort();
                for (int f = 0; f < kFiles; ++f) {
                    QFile file(folder + QStringLiteral("/file%1").arg(f));
                    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(100 + f * 40, 'x')) < 0) std::abort();
                }
            }
    }
};

Tree& SharedTree() {
    static Tree tree;
    return tree;
}

// What a program without the walker would do: one lstat per entry, recursing.
void PlainWalk(const std::string& path, std::int64_t& files, std::int64_t& blocks) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = path + "/" + name;
        struct stat st {};
        if (::lstat(child.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            PlainWalk(child, files, blocks);
        } else {
            ++files;
            blocks += st.st_blocks * 512;
        }
    }
    ::closedir(dir);
}

void BM_DirectorySize(benchmark::State& state) {
    const QString root = SharedTree().dir.path();
    plat::DirectorySize::Options options;
    options.workers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        plat::DirectorySize walker;
        walker.Start(root, options);
        walker.Wait();
        const plat::DirectorySizeResult result = walker.Result();
        if (result.filesCount != kTop * kSub * kFiles) state.SkipWithError("wrong file count");
        benchmark::DoNotOptimize(result.physicalSize);
    }
    state.SetItemsProcessed(state.iterations() * kTop * kSub * kFiles);
}
BENCHMARK(BM_DirectorySize)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLstatWalk(benchmark::State& state) {
    const std::string root = QFile::encodeName(SharedTree().dir.path()).toStdString();
    for (auto _ : state) {
        std::int64_t files = 0;
        std::int64_t blocks = 0;
        PlainWalk(root, files, blocks);
        if (files != kTop * kSub * kFiles) state.SkipWithError("wrong file count");
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations() * kTop * kSub * kFiles);
}
BENCHMARK(BM_PlainLstatWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
