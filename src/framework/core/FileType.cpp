/*
 * Splits the stored extension string into a list and tests file-name suffixes against it.
 */
#include "framework/core/FileType.h"

#include "framework/core/Text.h"

namespace fw {

QStringList FileType::ExtensionList() const { return Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

bool FileType::Matches(const QString& fileName) const {
    for (const QString& ext : ExtensionList()) {
        // The strict ">" keeps a name that is only the extension, such as ".txt", from matching.
        if (fileName.size() > ext.size() && TextEquals(fileName.right(ext.size()), ext)) return true;
    }
    return false;
}

}  // namespace fw
