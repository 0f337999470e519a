// Feeds arbitrary bytes to the key/value store as a file. Reading must either
// work or raise UnsupportedFormatException; whatever was read must write out,
// read back, and write out again to the very same bytes.
#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"
#include "model/DranulPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString& scratchFolder() {
    // Never freed, so the exit handler that removes the folder can still read it.
    static const QString* folder = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                 : QDir::tempPath();
        auto* path = new QString(QStringLiteral("%1/veilnest-fuzz-%2").arg(base).arg(::getpid()));
        if (!QDir().mkpath(*path)) std::abort();
        std::atexit([] { QDir(scratchFolder()).removeRecursively(); });
        return path;
    }();
    return *folder;
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
}

QByteArray get(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    return file.readAll();
}

// Reads `version` (importing `older` in the older string form when given and
// `version` is empty) from a copy of the input; when that works, writes it and
// checks that the written file reads back and rewrites byte for byte.
void roundTrip(const QByteArray& input, const QString& version, const QString& older) {
    const QString path = scratchFolder() + QStringLiteral("/copy");
    put(path, input);
    const fw::FolderItem file(path);
    std::unique_ptr<DranulPrefs> prefs;
    try {
        prefs = older.isEmpty() ? std::make_unique<DranulPrefs>(file, version)
                                : std::make_unique<DranulPrefs>(file, version, older);
    } catch (const fw::UnsupportedFormatException&) {
        return;  // a refusal is a fine answer to a damaged file
    }
    prefs->writeToFile();
    const QByteArray written = get(path);
    prefs.reset();

    DranulPrefs again(file, version);
    again.writeToFile();
    if (get(path) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip(input, QStringLiteral("520"), {});
    roundTrip(input, QStringLiteral("310"), {});
    roundTrip(input, QStringLiteral("520"), QStringLiteral("310"));
    roundTrip(input, QStringLiteral("0"), QStringLiteral("520"));
    return 0;
}
