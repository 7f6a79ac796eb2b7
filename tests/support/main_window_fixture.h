// SPDX-License-Identifier: MIT
// The program's main window on the in-memory back end, made as the program makes it.
#pragma once

#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "expected_picture.h"
#include "image.h"
#include "main_layout.h"
#include "toolkit/application.h"

#include <gtest/gtest.h>

#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() { toolkit::RequireDerivedFormResource = true; }

    // Creates and shows the window, as start-up does.
    void Start()
    {
        app_.CreateForm(form_);
        ASSERT_NE(form_, nullptr) << (widgets_->Errors().empty() ? "" : widgets_->Errors().back());
        form_->Show();
    }

    [[nodiscard]] toolkit::MemoryFormPeer& Peer() const
    {
        return dynamic_cast<toolkit::MemoryFormPeer&>(*form_->Peer());
    }

    // The pixel of the paint area at (x, y), as a TColor.
    [[nodiscard]] toolkit::TColor PaintPixel(int x, int y) const
    {
        const toolkit::Rect area = form_->PaintBox1->BoundsRect();
        return toolkit::ToColor(form_->ClientSurface().At(area.left + x, area.top + y));
    }

    // The whole client area as it is now.
    [[nodiscard]] Image ClientArea() const
    {
        const toolkit::Surface& surface = form_->ClientSurface();
        Image image{surface.Width(), surface.Height(), {}};
        image.pixels.reserve(Area(image.width, image.height));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                image.pixels.push_back(surface.At(x, y));
            }
        }
        return image;
    }

    // The part of the paint area that the client area shows, from its top-left corner.
    [[nodiscard]] Image PaintAreaShown() const
    {
        const toolkit::Surface& surface = form_->ClientSurface();
        return Crop(ClientArea(), ShownPaintArea(surface.Width(), surface.Height()));
    }

    [[nodiscard]] static const MainLayout& Layout() { return StoredMainLayout(); }

    toolkit::MemoryWidgetSet* widgets_ = new toolkit::MemoryWidgetSet; // NOLINT: app_ owns it
    toolkit::TApplication app_{std::unique_ptr<toolkit::WidgetSet>(widgets_)};
    TForm1* form_ = nullptr;
};
