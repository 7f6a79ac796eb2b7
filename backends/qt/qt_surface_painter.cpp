// SPDX-License-Identifier: MIT
#include "qt_surface_painter.h"

#include "toolkit/surface.h"

#include "parallel/pool.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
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

// Rows of the surface's extent, the opaque alpha added that Qt's RGB32 takes for granted (a
// backing store with an alpha channel, Wayland's beside its decorations, keeps the top byte, and
// the surface's is zero), into an image of 32-bit pixels in the same order, 0xAARRGGBB. A
// picture's rows (2 MB at 816 x 632) go to the process's threads in bands: they are still awake
// from drawing it.
void CopyOpaque(const Surface& surface, const QRect& from, QImage& image, QPoint to)
{
    const Rect extent = surface.Extent();
    const std::span<const Pixel> pixels = surface.Pixels();
    // The image's own calls stay on this thread (they count its detaches): the threads get its
    // memory, detached once.
    uchar* const bits = image.bits();
    const auto stride = static_cast<std::size_t>(image.bytesPerLine());
    const auto copyRows = [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto* row =
                reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(to.y() + y) * stride) +
                to.x();
            const std::size_t start = static_cast<std::size_t>(from.top() - extent.top + y) *
                                          static_cast<std::size_t>(extent.Width()) +
                                      static_cast<std::size_t>(from.left() - extent.left);
            for (int x = 0; x < from.width(); ++x) {
                row[x] = 0xFF000000U | pixels[start + static_cast<std::size_t>(x)];
            }
        }
    };
    constexpr qsizetype kShared = qsizetype{1} << 16; // pixels
    constexpr int kBandRows = 16;
    const int rows = from.height();
    if (qsizetype{from.width()} * rows < kShared) {
        copyRows(0, rows);
        return;
    }
    parallel::ForEachBand(parallel::Pool::Process(), 0, rows, kBandRows, copyRows);
}

// Where the painter draws straight into an image of Qt's raster engine (a backing store's, at
// ratio 1), the pixels are written there in place, within the part of it being painted: a
// picture's worth was copied into an image of its own (0.7 ms, its pages new each time), then
// drawn into the backing store (0.2 ms).
bool PaintInPlace(QPainter& painter, const Surface& surface, const QRect& shown)
{
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.hasClipping()) {
        return false;
    }
    auto* device = dynamic_cast<QImage*>(engine->paintDevice());
    if (device == nullptr) {
        return false;
    }
    QImage& image = *device;
    const QImage::Format format = image.format();
    const bool xrgb = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                      format == QImage::Format_ARGB32_Premultiplied;
    const QTransform transform = painter.deviceTransform();
    if (!xrgb || image.devicePixelRatio() != 1.0 || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy())) {
        return false;
    }
    const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    QRegion target = QRegion(shown.translated(offset)).intersected(image.rect());
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        target = target.intersected(system);
    }
    for (const QRect& part : target) {
        CopyOpaque(surface, part.translated(-offset), image, part.topLeft());
    }
    return true;
}

// At ratio 1 the kept pixels are copied as they are, with an opaque alpha; the rest is
// background.
void PaintUnscaled(QPainter& painter, const Surface& surface, const QRect& rect)
{
    const Rect extent = surface.Extent();
    const QRect kept(extent.left, extent.top, extent.Width(), extent.Height());
    const QRect shown = rect.intersected(kept);
    if (!shown.isEmpty() && !PaintInPlace(painter, surface, shown)) {
        QImage image(shown.size(), QImage::Format_RGB32);
        CopyOpaque(surface, shown, image, QPoint(0, 0));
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
