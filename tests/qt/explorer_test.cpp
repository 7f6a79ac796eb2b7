// SPDX-License-Identifier: MIT
// The Qt program's save dialog and context menu, driven for real under Xvfb with XTest and read
// through AT-SPI on a private session bus (the suite runs under dbus-run-session): Ctrl+S opens
// Qt's dialog, a path typed there gets the picture and its view, Escape writes nothing, a place
// that takes no file is named in the status line; the menu's items are in the accessible tree,
// and the one chosen runs.
#include "atspi_press.h"
#include "expected_picture.h"
#include "png_reader.h"
#include "pngfile/text_chunks.h"
#include "pngfile/view_chunks.h"
#include "program_process.h"
#include "real_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The names of the nodes of a role, in tree order, from the client's "ROLE: NAME" lines.
std::vector<std::string> NamesOf(const std::string& output, const std::string& role)
{
    std::vector<std::string> names;
    std::istringstream lines(output);
    const std::string prefix = role + ": ";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix)) {
            names.push_back(line.substr(prefix.size()));
        }
    }
    return names;
}

class QtExplorerTest : public RealWindowTest {
protected:
    QtExplorerTest() : RealWindowTest(Launch{{BURNING_SHIP_PROGRAM}}) {}

    // The program with its pictures folder in a folder of the test's own, showing the button's
    // picture, on the accessibility bus.
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        std::string output;
        // As a screen reader does when it starts: the toolkits then join the accessibility bus.
        ASSERT_EQ(RunClient({"enable"}, output), 0) << output;
        std::string pattern = (fs::temp_directory_path() / "qt-explorer-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_PICTURES_DIR", folder_.c_str(), 1);
        Start();
        ClickButton();
        ExpectPicture();
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Waits until the tree has a node of the role whose name holds the text ("shown"), one
    // with the focus ("focused") or none ("gone").
    void WaitForNode(const std::string& role, const std::string& text,
                     const std::string& condition = "shown")
    {
        std::string output;
        EXPECT_EQ(
            RunClient({"wait", std::to_string(program_->Pid()), role, text, condition}, output), 0)
            << output;
    }

    // Ctrl+S, and the dialog open with the keyboard in its file name.
    void OpenSaveDialog()
    {
        client_->Chord({"Control_L", "s"});
        WaitForNode("dialog", "Save the picture");
        WaitForNode("text", "", "focused");
    }

    // The name typed over the one offered, and Enter.
    void SaveAs(const std::string& path)
    {
        OpenSaveDialog();
        client_->Chord({"Control_L", "a"});
        client_->Type(path);
        client_->Chord({"Return"});
    }

    // A right click, and the menu open there: it covers the picture below and right of it (in
    // black, on a screen without a compositor, so the point must be off the black).
    void OpenMenuAt(toolkit::Point at)
    {
        client_->ClickWith(3, at.x, at.y);
        const toolkit::Rect below{at.x + 2, at.y + 2, at.x + 40, at.y + 12};
        const Image picture = Crop(ExpectedPaintArea(Layout().clientWidth, Layout().clientHeight),
                                   below.Offset(-Layout().paintArea.left, -Layout().paintArea.top));
        const Capture shown = client_->WaitFor(
            below, [&](const Capture& c) { return Differences(c, picture) > 0; }, kWindowTimeout);
        ASSERT_GT(Differences(shown, picture), 0) << "no menu showed";
    }

    // Where the button's picture is red, in front of the ship.
    [[nodiscard]] static toolkit::Point InTheRed()
    {
        const toolkit::Rect area = Layout().paintArea;
        return {area.left + 40, area.top + 40};
    }

    fs::path folder_;
};

TEST_F(QtExplorerTest, SaveDialogWritesThePictureShownWithItsViewAndEscapeWritesNothing)
{
    OpenSaveDialog();
    client_->Chord({"Escape"});
    // Once the dialog has gone and the window answers, the key's handler has ended.
    WaitForNode("dialog", "Save the picture", "gone");
    ASSERT_TRUE(client_->WaitUntilAnswered(kWindowTimeout));
    EXPECT_TRUE(fs::is_empty(folder_));

    const fs::path path = folder_ / "ship.png";
    SaveAs(path.string());
    WaitForNode("label", "Saved ship.png in " + folder_.string());
    ASSERT_TRUE(fs::exists(path));
    const DecodedPng saved = ReadPng(path);
    const int width = Layout().clientWidth;
    const int height = Layout().clientHeight;
    const Image expected = ExpectedPaintArea(width, height);
    ASSERT_EQ(saved.width, expected.width);
    ASSERT_EQ(saved.height, expected.height);
    EXPECT_EQ(Differences(Image{saved.width, saved.height, saved.pixels}, expected), 0);
    const pngfile::SavedView view = pngfile::ViewOfChunks(pngfile::ReadPngHead(path).text);
    EXPECT_TRUE(fractal::SameView(view.view, fractal::ButtonView()));
    EXPECT_EQ(view.clientWidth, width);
    EXPECT_EQ(view.clientHeight, height);
}

// Even root cannot make a file in /proc: the status line says which file and why, and the
// window goes on.
TEST_F(QtExplorerTest, ASaveToAPlaceThatTakesNoFileIsNamedInTheStatusLine)
{
    SaveAs("/proc/ship.png");
    WaitForNode("label", "Cannot save /proc/ship.png");
    EXPECT_TRUE(Running());
    ExpectPicture();
}

// A right click on the paint area opens the menu, its items named for assistive technologies in
// the stored order; the item chosen is the one run, past the separator too.
TEST_F(QtExplorerTest, ContextMenuItemsAreInTheAccessibleTreeAndTheChosenOneRuns)
{
    // A popup is known to assistive technologies by the focus of its items.
    ProgramProcess listener(
        {"/usr/bin/python3", ATSPI_CLIENT, "menu", std::to_string(program_->Pid())});
    ASSERT_TRUE(listener.WaitForError("listening", 30s)) << listener.StandardError();
    OpenMenuAt(InTheRed());
    // From the bottom: Save..., then Copy above the line.
    client_->Chord({"Up"});
    const std::optional<int> status = listener.Wait(30s);
    const std::string entries = listener.StandardError();
    ASSERT_EQ(status, 0) << entries;
    EXPECT_EQ(NamesOf(entries, "menu item"),
              (std::vector<std::string>{"Zoom in", "Zoom out", "More steps", "Fewer steps",
                                        "Back to the button's view", "Copy", "Save..."}));
    EXPECT_EQ(NamesOf(entries, "separator").size(), 1U) << entries;
    client_->Chord({"Up"});
    client_->Chord({"Return"});
    WaitForNode("label", "Copied the picture");

    // The menu shut without a choice runs nothing, and the picture stays.
    OpenMenuAt(InTheRed());
    client_->Chord({"Escape"});
    ExpectPicture();
    WaitForNode("label", "Copied the picture");
}

} // namespace
