// SPDX-License-Identifier: MIT
#include "render_view.h"

#include "pngfile/png_writer.h"
#include "pngfile/text_chunks.h"
#include "pngfile/view_chunks.h"

#include <optional>

namespace {

// What a saved picture gives the render: its view with the client size stored beside it, and the
// picture's pixel size, which can differ from that client size.
struct Saved {
    pngfile::SavedView view;
    int width = 0; // the picture's own size
    int height = 0;
};

Saved ReadSaved(const std::string& path)
{
    try {
        const pngfile::PngHead head = pngfile::ReadPngHead(path);
        // The largest picture the render makes: the full grid of the largest client size.
        constexpr int kLargestSide = (2 * (kLargestClientSide / 2)) + 1;
        // An even side gains one pixel and an odd one keeps its size: 864 gives 2 * 432 + 1 = 865,
        // 687 gives 687.
        if (head.width > kLargestSide || head.height > kLargestSide) {
            throw toolkit::Exception("cannot take the view from \"" + path + "\": it is " +
                                     std::to_string(head.width) + "x" +
                                     std::to_string(head.height) + ", larger than any picture of " +
                                     "a client size up to " + std::to_string(kLargestClientSide));
        }
        return {pngfile::ViewOfChunks(head.text), head.width, head.height};
    } catch (const pngfile::SavedViewError& error) {
        throw toolkit::Exception("cannot take the view from \"" + path + "\": " + error.what());
    } catch (const pngfile::Error& error) {
        throw toolkit::Exception(error.what());
    }
}

} // namespace

// Size options on the command line decide the picture; without any, a saved picture is made
// again at its own size and client size.
PictureLayout PictureFor(const RenderOptions& options)
{
    std::optional<Saved> saved;
    if (!options.from.empty()) {
        saved = ReadSaved(options.from);
    }
    PictureLayout layout;
    // An explicit size outranks a saved picture's and serves as the client size too.
    if (options.size) {
        layout = ImageLayout(options.size->width, options.size->height, options.size->width,
                             options.size->height);
    } else if (saved && !options.clientGiven && !options.fullGridGiven) {
        // Picture and client size go in separately, so a saved 865x687 grid of an 864x687 client
        // comes back as it was.
        layout = ImageLayout(saved->width, saved->height, saved->view.clientWidth,
                             saved->view.clientHeight);
    } else if (saved && !options.clientGiven) {
        // Only the saved client size counts here; the area option decides the picture's size anew.
        layout = LayoutFor(saved->view.clientWidth, saved->view.clientHeight, options.area);
    } else {
        layout = LayoutFor(options.clientWidth, options.clientHeight, options.area);
    }
    // The saved view applies even where the command line set the size. Each option below replaces
    // just its own part, so a scale alone keeps the saved origin and step cap.
    fractal::View view = saved ? saved->view.view : fractal::ButtonView();
    if (options.scale) {
        view.scale = *options.scale;
    }
    if (options.origin) {
        view.originX = options.origin->first;
        view.originY = options.origin->second;
    }
    if (options.steps) {
        view.stepCap = *options.steps;
    }
    layout.view = view;
    return layout;
}
