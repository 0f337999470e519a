// The icon operations of the item record. These bodies only hold the record
// together until the icon code completes them: SetFolderIcon keeps the
// pictures the record has, and the others give no picture.
#include "model/Veilnest.h"

void Veilnest::SetFolderIcon() {
    Folder();
    if (FolderXImage) FolderXImageMask = FolderXImage->Mask();
}

fw::PicturePtr Veilnest::GenericIcon() { return nullptr; }

fw::PicturePtr Veilnest::MissingIcon() { return nullptr; }

fw::PicturePtr Veilnest::FolderIcon(qint32 /*size*/, bool /*normal*/) { return nullptr; }
