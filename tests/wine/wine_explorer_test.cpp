// SPDX-License-Identifier: MIT
// The Windows program's own ways in to the explorer under Wine, in a real window on a private X
// server: the context menu that TrackPopupMenu shows, chosen by keyboard, and the common item
// dialog that Ctrl+S opens, whose saved file must be the picture shown with its view.
#include "explorer_model.h"
#include "png_reader.h"
#include "pngfile/text_chunks.h"
#include "pngfile/view_chunks.h"
#include "real_window_fixture.h"
#include "view_reference.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What the shared client does not give: chords of keys, the right button, the windows by title.
class Keyboard {
public:
    Keyboard() : display_(XOpenDisplay(nullptr)) {}
    ~Keyboard() { XCloseDisplay(display_); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    Keyboard(Keyboard&&) = delete;
    Keyboard& operator=(Keyboard&&) = delete;

    // The keys pressed in order and let go in the reverse order.
    void Chord(std::initializer_list<KeySym> keys)
    {
        for (const KeySym key : keys) {
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        }
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
        }
        XSync(display_, False);
        // Wine reads the keyboard's state with each key: a chord seen at once loses its modifier.
        std::this_thread::sleep_for(50ms);
    }
    void Type(const std::string& letters)
    {
        for (const char c : letters) {
            Chord({static_cast<KeySym>(c)});
        }
    }
    void RightClick()
    {
        XTestFakeButtonEvent(display_, 3, True, CurrentTime);
        XTestFakeButtonEvent(display_, 3, False, CurrentTime);
        XSync(display_, False);
    }

    // The top-level window of this title, once viewable; 0 when none shows by the timeout.
    [[nodiscard]] Window WaitForTitle(const std::string& title,
                                      std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            if (const Window found = Titled(title); found != 0) {
                return found;
            }
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return 0;
    }
    void Focus(Window window)
    {
        XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }

private:
    [[nodiscard]] Window Titled(const std::string& title) const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, XDefaultRootWindow(display_), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes{};
            char* name = nullptr;
            if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable &&
                XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
                found = title == name ? children[i] : 0;
                XFree(name);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    Display* display_;
};

// The paint area at the window's first size for a view, by the tests' own model.
Image ExpectedPaintArea(long double scale, long double originX, long double originY, int steps)
{
    const MainLayout& layout = StoredMainLayout();
    return explorer_model::ExpectedPicture({scale, originX, originY, steps},
                                           layout.paintArea.Width(), layout.paintArea.Height(),
                                           {layout.clientWidth / 2, layout.clientHeight / 2});
}

class WineExplorerTest : public RealWindowTest {
protected:
    WineExplorerTest() : RealWindowTest(Launch{{"wine", BURNING_SHIP_WINDOWS_EXE}, 60s, 20s}) {}

    static void SetUpTestSuite()
    {
        setenv("WINEPREFIX", BURNING_SHIP_WINE_PREFIX, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    }

    // The pictures folder is one of the test's own: Wine reads the Unix path on the drive of
    // the current folder, which is the root's.
    void SetUp() override
    {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        setenv("XDG_PICTURES_DIR", folder_.c_str(), 1);
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ClickButton();
        ExpectPicture();
    }

    void TearDown() override
    {
        ProgramProcess stop({"wineserver", "-k"});
        stop.Wait(20s);
        unsetenv("XDG_PICTURES_DIR");
        fs::remove_all(folder_);
    }

    // Waits until the paint area shows this picture; how many pixels differ at the end.
    [[nodiscard]] int WaitForPaintArea(const Image& expected) const
    {
        const Capture shown = client_->WaitFor(
            Layout().paintArea, [&](const Capture& c) { return Differences(c, expected) == 0; },
            launch_.pictureTimeout);
        return Differences(shown, expected);
    }

    // Ctrl+S with the keyboard on the main window: the dialog's window, or 0.
    Window OpenSaveDialog()
    {
        client_->Focus();
        keys_.Chord({XK_Control_L, XK_s});
        const Window dialog = keys_.WaitForTitle("Save the picture", launch_.windowTimeout);
        if (dialog != 0) {
            // The name box has the keyboard when the dialog opens.
            keys_.Focus(dialog);
        }
        return dialog;
    }

    const fs::path folder_ =
        fs::temp_directory_path() / ("burning-ship-wine-explorer-" + std::to_string(::getpid()));
    Keyboard keys_;
};

// The menu pops at the pointer; Down takes its first item, Zoom in, and Enter chooses it: the
// view of half the scale at the grid centre, drawn off the event thread and posted back.
TEST_F(WineExplorerTest, ContextMenuChosenByKeyboardZoomsIn)
{
    const toolkit::Rect area = Layout().paintArea;
    const toolkit::Point at{area.left + 100, area.top + 100};
    client_->MovePointer(at.x, at.y);
    keys_.RightClick();
    // The menu covers the picture below and right of the pointer.
    const Image button = ExpectedPaintArea(0.005L, -0.2L, -0.3L, 30);
    const toolkit::Rect under{at.x + 4, at.y + 4, at.x + 40, at.y + 12};
    (void)client_->WaitFor(
        under,
        [&](const Capture& c) {
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    if (c.At(x, y) !=
                        button.At(under.left - area.left + x, under.top - area.top + y)) {
                        return true;
                    }
                }
            }
            return false;
        },
        launch_.pictureTimeout);
    client_->Focus();
    keys_.Chord({XK_Down});
    keys_.Chord({XK_Return});
    EXPECT_EQ(WaitForPaintArea(ExpectedPaintArea(0.0025L, -0.2L, -0.3L, 30)), 0);
}

// Escape leaves the dialog with nothing written; a name typed and Enter writes the picture shown
// with the view and the client size in its chunks, the dialog adding the extension.
TEST_F(WineExplorerTest, SaveDialogWritesTheTypedNameAndNothingOnEscape)
{
    // A view of its own first: ']' doubles the steps.
    client_->Focus();
    keys_.Chord({XK_bracketright});
    const Image shown = ExpectedPaintArea(0.005L, -0.2L, -0.3L, 60);
    ASSERT_EQ(WaitForPaintArea(shown), 0);

    Window dialog = OpenSaveDialog();
    ASSERT_NE(dialog, 0U) << "no dialog";
    keys_.Chord({XK_Escape});
    ASSERT_TRUE(client_->WaitUntilAnswered(launch_.windowTimeout));
    EXPECT_EQ(keys_.WaitForTitle("Save the picture", 0ms), 0U) << "the dialog stays";
    EXPECT_TRUE(fs::is_empty(folder_));

    dialog = OpenSaveDialog();
    ASSERT_NE(dialog, 0U) << "no dialog the second time";
    // The name offered is in the box, the caret before it: what is typed replaces it.
    keys_.Chord({XK_Shift_L, XK_End});
    keys_.Type("ship");
    keys_.Chord({XK_Return});
    const fs::path saved = folder_ / "ship.png";
    const auto deadline = std::chrono::steady_clock::now() + launch_.pictureTimeout;
    while (!fs::exists(saved) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(fs::exists(saved)) << "nothing saved in " << folder_;
    ASSERT_TRUE(client_->WaitUntilAnswered(launch_.windowTimeout)); // the rename is done
    const DecodedPng file = ReadPng(saved);
    ASSERT_EQ(file.width, shown.width);
    ASSERT_EQ(file.height, shown.height);
    std::vector<std::uint32_t> rgb;
    for (const std::uint32_t pixel : file.pixels) {
        rgb.push_back(pixel & 0xFFFFFFU);
    }
    EXPECT_EQ(Differences(Image{file.width, file.height, rgb}, shown), 0);
    const pngfile::SavedView view = pngfile::ViewOfChunks(pngfile::ReadPngHead(saved).text);
    EXPECT_TRUE(fractal::SameView(view.view, view_reference::MakeView(0.005L, -0.2L, -0.3L, 60)));
    EXPECT_EQ(view.clientWidth, Layout().clientWidth);
    EXPECT_EQ(view.clientHeight, Layout().clientHeight);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "only the picture, no partial file";
}

} // namespace
