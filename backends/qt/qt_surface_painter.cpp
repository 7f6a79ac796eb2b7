// SPDX-License-Identifier: MIT
#include "qt_surface_painter.h"

#include "toolkit/surface.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace toolkit {

namespace {

// The surface pixel whose area holds the centre of device pixel `device`.
int SourceOf(int device, qreal ratio)
{
    return static_cast<int>(std::floor((device + 0.5) / ratio));
}

QColor BackgroundOf(const Surface& surface)
{
    return QColor::fromRgb(static_cast<QRgb>(surface.Background()));
}

// At ratio 1 the kept pixels are copied as they are, with the opaque alpha that Qt's RGB32 takes
// for granted: a backing store with an alpha channel (Wayland's, beside its decorations) keeps
// the top byte, and the surface's is zero. The rest is background.
void PaintUnscaled(QPainter& painter, const Surface& surface, const QRect& rect)
{
    const Rect extent = surface.Extent();
    const QRect kept(extent.left, extent.top, extent.Width(), extent.Height());
    const QRect shown = rect.intersected(kept);
    if (!shown.isEmpty()) {
        QImage image(shown.size(), QImage::Format_RGB32);
        const std::span<const Pixel> pixels = surface.Pixels();
        for (int y = 0; y < shown.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const std::size_t from = static_cast<std::size_t>(shown.top() - kept.top() + y) *
                                         static_cast<std::size_t>(kept.width()) +
                                     static_cast<std::size_t>(shown.left() - kept.left());
            for (int x = 0; x < shown.width(); ++x) {
                row[x] = 0xFF000000U | pixels[from + static_cast<std::size_t>(x)];
            }
        }
        painter.drawImage(shown.topLeft(), image);
    }
    const QRegion rest = QRegion(rect).subtracted(QRegion(shown));
    for (const QRect& part : rest) {
        painter.fillRect(part, BackgroundOf(surface));
    }
}

// At other ratios the device pixels of rect are worked out one by one and drawn unscaled.
void PaintScaled(QPainter& painter, const Surface& surface, const QRect& rect, qreal ratio)
{
    const int left = static_cast<int>(std::floor(rect.left() * ratio));
    const int top = static_cast<int>(std::floor(rect.top() * ratio));
    const int right = static_cast<int>(std::ceil((rect.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((rect.bottom() + 1) * ratio));
    if (right <= left || bottom <= top) {
        return;
    }
    std::vector<int> columns(static_cast<std::size_t>(right - left));
    for (int x = left; x < right; ++x) {
        columns[static_cast<std::size_t>(x - left)] = SourceOf(x, ratio);
    }
    QImage image(right - left, bottom - top, QImage::Format_RGB32);
    const Pixel background = surface.Background();
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y - top));
        const int sourceY = SourceOf(y, ratio);
        const bool rowInside = sourceY >= 0 && sourceY < surface.Height();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int sourceX = columns[i];
            const bool inside = rowInside && sourceX >= 0 && sourceX < surface.Width();
            row[i] = 0xFF000000U | (inside ? surface.At(sourceX, sourceY) : background);
        }
    }
    image.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(left / ratio, top / ratio), image);
}

} // namespace

void PaintSurface(QPainter& painter, const Surface& surface, const QRect& rect, qreal ratio)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (ratio == 1.0) {
        PaintUnscaled(painter, surface, rect);
    } else {
        PaintScaled(painter, surface, rect, ratio);
    }
}

} // namespace toolkit
