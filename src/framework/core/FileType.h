#pragma once

#include <QString>
#include <QStringList>

namespace fw {

// A file type the program declares: its name, the file-name extensions
// (";"-separated, each with its dot) and the classic four-character type and
// creator codes, which Linux doesn't store and the program only carries.
class FileType {
public:
    QString Name;
    QString Extensions;
    QString MacType;
    QString MacCreator;

    QStringList ExtensionList() const;
    // True when the file name ends in one of the extensions (ASCII case ignored).
    bool Matches(const QString& fileName) const;
};

}  // namespace fw
