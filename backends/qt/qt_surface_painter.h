// SPDX-License-Identifier: MIT
// Showing a form's retained surface in a Qt window at any device pixel ratio.
#pragma once

#include <QRect>
#include <QtGlobal>

class QPainter;

namespace toolkit {

class Surface;

// Paints the logical rectangle rect of the window from the surface, the window's background
// beyond it. Each device pixel shows the surface pixel under its centre: at ratio 2 every
// surface pixel is a 2 x 2 block, and fractional ratios stay sharp.
void PaintSurface(QPainter& painter, const Surface& surface, const QRect& rect, qreal ratio);

} // namespace toolkit
