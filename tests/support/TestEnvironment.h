#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Points HOME, the XDG folders and TMPDIR at a fresh temporary folder for as
// long as it lives and restores the old values afterwards. They nest: a test
// may make its own inside the one the test program's main made.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString Path() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
    QList<QPair<QByteArray, QByteArray>> mSaved;
    QString mPreviousHome;
};

// The temporary HOME of the running test program.
QString HomePath();

// Where a picture of a window or control goes for a person to look at: a
// file in the folder VEILNEST_SHOTS names, so each run can have its own.
// Empty, and no picture is kept, when it names none.
QString ShotPath(const QString& fileName);

// A fresh folder inside the temporary HOME, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    QString Path() const { return mDir.path(); }
    QString FilePath(const QString& name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
};

}  // namespace testsupport
