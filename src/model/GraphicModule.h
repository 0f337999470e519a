#pragma once

#include "framework/core/Picture.h"

#include <QString>

// Stateless picture operations shared by the item record, the list and the
// custom controls. Masks follow the framework's rule: black opaque, white clear.
// Sizes are in layout pixels; every picture made here has the device pixel
// ratio of the picture it is made from, and pixels are compared at it.
namespace GraphicModule {

// Fits p into a w x h box. A picture that already fits (one side equal to the
// box, the other no larger) is returned itself, not copied; otherwise a new
// 32-bit w x h picture holds it, scaled in proportion (keepProportions) or
// stretched, at the top left or centred, with its mask scaled the same way
// (p is given a mask if it had none). format "PICT", "JPEG" or "GRPH" (any
// letter case) then passes the result through GetPict, GetJpeg or
// GetGraphicPict; any other format leaves it. nil gives nil.
fw::PicturePtr ScalePict(const fw::PicturePtr& p, int w, int h, bool keepProportions, bool centre,
                         const QString& format);
// The size of ScalePict's picture, known without its pixels: p's own when p
// fits the box, else w x h. p must not be nil.
QSize ScaledSize(const fw::PicturePtr& p, int w, int h);

// A new picture of p's size moved 130/255 of the way to white, with p's shape.
// Raises NilObjectException for nil.
fw::PicturePtr DimPicture(const fw::PicturePtr& p);

// Merges the mask src into the mask dst with src's top-left at (x, y): where
// src is not pure white, the darker (more opaque) of the two pixels wins, a tie
// keeping dst. Pixels that fall outside dst are skipped. Yields after every
// pixel and every row. Raises NilObjectException when either is nil.
void CombineMasks(const fw::PicturePtr& dst, const fw::PicturePtr& src, int x, int y);

// Normalising passes through a temporary file that lives only for the call:
// GetPict through a lossless file, GetJpeg through a JPEG one. nil gives nil,
// as does a file that cannot be read back.
fw::PicturePtr GetPict(const fw::PicturePtr& p);
fw::PicturePtr GetJpeg(const fw::PicturePtr& p);
// A bitmap copy of a vector picture; every picture here is a bitmap already,
// so this is p itself.
fw::PicturePtr GetGraphicPict(const fw::PicturePtr& p);

}  // namespace GraphicModule
