// SPDX-License-Identifier: MIT
// A form's kept surface as device pixels, for painting into a Qt window at any device pixel
// ratio: the device pixels whose centres fall inside the surface's kept area (counted from the
// client's origin), each in the colour of the surface pixel under its centre. At ratio 2 every
// surface pixel is a 2 x 2 block; fractional ratios stay sharp, never smoothed.
#pragma once

#include "toolkit/geometry.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>

class QPainter;

namespace toolkit {

class Surface;

class SurfaceImage {
public:
    // Brings the device pixels of this part of the surface up to date; the whole image when the
    // surface's kept area or the ratio changed since. Throws std::bad_alloc when the image cannot
    // be made. True when it was made anew.
    bool Update(const Surface& surface, const Rect& dirty, qreal ratio);
    // Paints the logical rectangle rect of the window: the surface's background, and over it
    // the kept pixels.
    void Paint(QPainter& painter, const Surface& surface, const QRect& rect, qreal ratio);

private:
    void Rebuild(const Surface& surface, qreal ratio);
    // Recomputes the image's device pixels in this device rectangle (within devices_).
    void Fill(const Surface& surface, const QRect& device);

    QImage image_;
    Rect kept_;
    qreal ratio_ = 0;
    // The device pixels the image covers, in the window's device coordinates.
    QRect devices_;
};

} // namespace toolkit
