#pragma once

#include "framework/core/FolderItem.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QString>

namespace testsupport {

// A file whose existence a plat::OneLook::Scope can keep, and that a test
// removes behind the program's back (as another program would), so only an
// answer asked of the disk again finds it gone.
class KeptAnswerProbe {
public:
    // Makes the file; false when it couldn't be made.
    bool Make() {
        QFile file(mPath);
        return file.open(QIODevice::WriteOnly);
    }
    bool Remove() { return QFile::remove(mPath); }
    // Asked through the program's own layer, where a scope keeps its answers.
    bool Exists() const { return fw::FolderItem(mPath).Exists(); }

private:
    ScratchFolder mDir;
    QString mPath = mDir.FilePath(QStringLiteral("item"));
};

}  // namespace testsupport
