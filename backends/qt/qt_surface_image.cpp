// SPDX-License-Identifier: MIT
#include "qt_surface_image.h"

#include "toolkit/device_scale.h"
#include "toolkit/surface.h"
#include "toolkit/workers.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <cmath>
#include <cstddef>
#include <new>
#include <span>
#include <vector>

namespace toolkit {

namespace {

// The device pixels whose centres fall inside the logical rectangle.
QRect DevicesOf(const Rect& logical, qreal ratio)
{
    const Rect device = DeviceScale(ratio, 1).Showing(logical);
    return {QPoint(device.left, device.top), QPoint(device.right - 1, device.bottom - 1)};
}

// Device pixels that a logical rectangle of the window touches at all, for a paint event's.
QRect TouchedBy(const QRect& logical, qreal ratio)
{
    const auto left = static_cast<int>(std::floor(logical.left() * ratio));
    const auto top = static_cast<int>(std::floor(logical.top() * ratio));
    const auto right = static_cast<int>(std::ceil((logical.right() + 1) * ratio));
    const auto bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * ratio));
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

} // namespace

bool SurfaceImage::Update(const Surface& surface, const Rect& dirty, qreal ratio)
{
    if (surface.KeptArea() != kept_ || ratio != ratio_ || image_.isNull()) {
        Rebuild(surface, ratio);
        return true;
    }
    const Rect changed = dirty.Intersect(kept_);
    if (!changed.IsEmpty()) {
        Fill(surface, DevicesOf(changed, ratio).intersected(devices_));
    }
    return false;
}

void SurfaceImage::Rebuild(const Surface& surface, qreal ratio)
{
    image_ = QImage();
    kept_ = surface.KeptArea();
    ratio_ = ratio;
    devices_ = kept_.IsEmpty() ? QRect() : DevicesOf(kept_, ratio);
    if (devices_.isEmpty()) {
        return;
    }
    QImage image(devices_.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    // Its pixels are device pixels: drawn at its own ratio, each lands on its own.
    image.setDevicePixelRatio(ratio);
    image_ = std::move(image);
    Fill(surface, devices_);
}

// The opaque alpha is added that Qt's RGB32 takes for granted: a backing store with an alpha
// channel (Wayland's, beside its decorations) keeps the top byte, and the surface's is zero. A
// picture's rows are shared out in bands: the workers are still awake from drawing it.
void SurfaceImage::Fill(const Surface& surface, const QRect& device)
{
    if (device.isEmpty()) {
        return;
    }
    const DeviceScale scale(ratio_, 1);
    const std::span<const Pixel> pixels = surface.KeptPixels();
    const auto keptWidth = static_cast<std::size_t>(kept_.Width());
    std::vector<std::size_t> columns(static_cast<std::size_t>(device.width()));
    for (int x = device.left(); x <= device.right(); ++x) {
        columns[static_cast<std::size_t>(x - device.left())] =
            static_cast<std::size_t>(scale.SourceOf(x) - kept_.left);
    }
    // The image's own calls stay on this thread (they count its detaches): the bands get its
    // memory, detached once.
    uchar* const bits = image_.bits();
    const auto stride = static_cast<std::size_t>(image_.bytesPerLine());
    const int left = device.left() - devices_.left();
    const auto copyRows = [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto* row = reinterpret_cast<QRgb*>(
                            bits + static_cast<std::size_t>(y - devices_.top()) * stride) +
                        left;
            const std::span<const Pixel> source = std::span(pixels).subspan(
                static_cast<std::size_t>(scale.SourceOf(y) - kept_.top) * keptWidth, keptWidth);
            for (std::size_t x = 0; x < columns.size(); ++x) {
                row[x] = 0xFF000000U | source[columns[x]];
            }
        }
    };
    constexpr qsizetype kShared = qsizetype{1} << 16; // pixels
    constexpr int kBandRows = 16;
    if (qsizetype{device.width()} * device.height() < kShared) {
        copyRows(device.top(), device.bottom() + 1);
        return;
    }
    ForEachRowBand(device.top(), device.bottom() + 1, kBandRows, copyRows);
}

void SurfaceImage::Paint(QPainter& painter, const Surface& surface, const QRect& rect, qreal ratio)
{
    if (surface.KeptArea() != kept_ || ratio != ratio_) {
        Rebuild(surface, ratio);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, QColor::fromRgb(static_cast<QRgb>(surface.Background())));
    const QRect shown = TouchedBy(rect, ratio).intersected(devices_);
    if (shown.isEmpty()) {
        return;
    }
    const QRect source = shown.translated(-devices_.topLeft());
    painter.drawImage(QPointF(shown.left() / ratio, shown.top() / ratio), image_, source);
}

} // namespace toolkit
