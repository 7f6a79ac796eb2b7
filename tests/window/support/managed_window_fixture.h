// SPDX-License-Identifier: MIT
// The real program under a window manager: the manager starts on the private X server before the
// program, and the program's window is shown in the manager's frame.
#pragma once

#include "real_window_fixture.h"
#include "window_manager.h"

#include <gtest/gtest.h>

#include <utility>

class ManagedWindowTest : public RealWindowTest {
protected:
    ManagedWindowTest(Launch launch, const WindowManagerCommand& manager)
        : RealWindowTest(std::move(launch)), manager_(manager)
    {}

    void SetUp() override
    {
        ASSERT_TRUE(manager_.WaitUntilManaging(kWindowTimeout)) << "the manager did not start";
    }

    // Starts the program and waits until the manager shows its window in a frame.
    void StartManaged()
    {
        Start();
        watcher_.Watch(client_->Window());
        ASSERT_TRUE(watcher_.WaitUntil(
            [&] {
                return watcher_.Normal(client_->Window()) &&
                       watcher_.Frame(client_->Window()) != client_->Window();
            },
            kWindowTimeout))
            << "the window is not framed";
    }

    // Minimises the window as a user does through the manager, then restores it; waits for each.
    // A request the manager dropped is asked again, as the probe's map is when the manager
    // starts; asking twice changes nothing.
    void MinimiseAndRestore()
    {
        const unsigned long window = client_->Window();
        ASSERT_TRUE(watcher_.WaitUntil(
            [&] {
                if (watcher_.Iconic(window) && !watcher_.Viewable(window)) {
                    return true;
                }
                watcher_.Iconify(window);
                return false;
            },
            kWindowTimeout))
            << "not minimised";
        ASSERT_TRUE(watcher_.WaitUntil(
            [&] {
                if (watcher_.Normal(window) && watcher_.Viewable(window)) {
                    return true;
                }
                watcher_.Restore(window);
                return false;
            },
            kWindowTimeout))
            << "not restored";
    }

    // Waits until the paint area shows the form's face, one colour and not the black of a window
    // not yet drawn, as before the first press: a user presses once the window shows.
    void ExpectFace()
    {
        const toolkit::Rect area = Layout().paintArea;
        const auto face = [&](const Capture& c) {
            return c.At(0, 0) != 0 && c.At(0, 0) == c.At(area.Width() / 2, area.Height() / 2);
        };
        EXPECT_TRUE(face(client_->WaitFor(area, face, launch_.pictureTimeout)))
            << "the window does not show its face";
    }

    WindowManager manager_;
    WindowWatcher watcher_;
};
