// SPDX-License-Identifier: MIT
// How much memory the picture's clicks leave behind: the heap of the in-memory window over many
// clicks at random client sizes, and the resident size of the real program on a private X server
// over a burst of clicks, and its resident size and resize time in windows up to the largest that
// X allows. A measurement run by scripts/measure-memory, not a test: leaks are the
// concern of the valgrind suite and LeakSanitizer.
#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "main_layout.h"
#include "present_counter.h"
#include "process_stats.h"
#include "program_process.h"
#include "toolkit/application.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <malloc.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Heap bytes in use. Unlike the resident size, it does not move with what the allocator keeps
// back for later; glibc's count does include its per-thread caches of freed blocks.
long long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// Clicks on the in-memory window at random client sizes up to 2000 x 1500; the heap is compared
// at the stored size, where the surface is the same before and after.
void MeasureInMemory(int clicks)
{
    toolkit::TApplication application{std::make_unique<toolkit::MemoryWidgetSet>()};
    TForm1* form = nullptr;
    application.CreateForm(form);
    if (form == nullptr) {
        throw std::runtime_error("the main window could not be made in memory");
    }
    form->Show();
    auto& peer = dynamic_cast<toolkit::MemoryFormPeer&>(*form->Peer());
    const MainLayout& layout = StoredMainLayout();
    peer.Resize(layout.clientWidth, layout.clientHeight);
    form->Button1->Click();
    const long long before = HeapInUse();
    std::mt19937 random(20240611); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same sizes each run
    std::uniform_int_distribution<int> width(1, 2000);
    std::uniform_int_distribution<int> height(1, 1500);
    for (int click = 0; click < clicks; ++click) {
        peer.Resize(width(random), height(random));
        form->Button1->Click();
    }
    peer.Resize(layout.clientWidth, layout.clientHeight);
    form->Button1->Click();
    const long long after = HeapInUse();
    std::cout << "in memory, " << clicks << " clicks at random sizes: heap in use " << before
              << " -> " << after << " bytes, growth " << (after - before) / 1024 << " KiB\n";
}

// Everything the program was sent before has been handled and shown.
void WaitUntilAnswered(const XTestClient& client, toolkit::Point pixel = {0, 0})
{
    if (!client.WaitUntilAnswered(kWindowTimeout, pixel)) {
        throw std::runtime_error("the program did not answer");
    }
}

// Clicks on the real window, its resident size read after the first tenth and after them all.
void MeasureRealWindow(const char* program, int clicks)
{
    const VirtualXServer server;
    const ProgramProcess process({program});
    XTestClient client;
    if (client.WaitForWindows(process.Pid(), kWindowTimeout) != 1) {
        throw std::runtime_error("the program showed no window");
    }
    WaitUntilAnswered(client);
    const MainLayout& layout = StoredMainLayout();
    PresentCounter presents(client.Window(), layout.paintArea);
    const toolkit::Point button = layout.ButtonCentre();
    const int first = clicks / 10 > 0 ? clicks / 10 : 1;
    const int start = presents.Count();
    for (int click = 0; click < first; ++click) {
        client.Click(button.x, button.y);
    }
    presents.WaitForCount(start + first, 60s);
    WaitUntilAnswered(client);
    const long before = ResidentKiB(process.Pid());
    for (int click = first; click < clicks; ++click) {
        client.Click(button.x, button.y);
    }
    presents.WaitForCount(start + clicks, 120s);
    WaitUntilAnswered(client);
    const long after = ResidentKiB(process.Pid());
    std::cout << "real window, " << clicks << " clicks: VmRSS after " << first << ": " << before
              << " KiB, after " << clicks << ": " << after << " KiB, growth " << after - before
              << " KiB" << std::endl;
}

// The real window's resident size at its stored size and at huge sizes, and how long each resize
// takes: from the request until the program's repaint of the paint area reaches the server.
void MeasureHugeWindows(const char* program)
{
    const VirtualXServer server;
    const ProgramProcess process({program});
    XTestClient client;
    if (client.WaitForWindows(process.Pid(), kWindowTimeout) != 1) {
        throw std::runtime_error("the program showed no window");
    }
    WaitUntilAnswered(client);
    const MainLayout& layout = StoredMainLayout();
    std::cout << "real window, " << layout.clientWidth << " x " << layout.clientHeight << ": VmRSS "
              << ResidentKiB(process.Pid()) << " KiB" << std::endl;
    PresentCounter presents(client.Window(), layout.paintArea);
    const toolkit::Point button = layout.ButtonCentre();
    const int sides[] = {16384, 32767};
    for (const int side : sides) {
        const int before = presents.Count();
        const auto start = std::chrono::steady_clock::now();
        client.Resize(side, side);
        // Polled finely: the wait is the figure.
        while (presents.Count() <= before) {
            if (std::chrono::steady_clock::now() - start > 60s) {
                throw std::runtime_error("the program did not repaint after the resize");
            }
            std::this_thread::sleep_for(100us);
        }
        const std::chrono::duration<double, std::milli> resize =
            std::chrono::steady_clock::now() - start;
        WaitUntilAnswered(client, {side - 1, side - 1});
        const long resized = ResidentKiB(process.Pid());
        client.Click(button.x, button.y);
        presents.WaitForCount(before + 2, 60s);
        WaitUntilAnswered(client);
        std::cout << "real window, " << side << " x " << side << ": resize " << resize.count()
                  << " ms, VmRSS " << resized << " KiB, after a click "
                  << ResidentKiB(process.Pid()) << " KiB" << std::endl;
    }
}

} // namespace

// Arguments: the clicks in memory (1000) and on the real window (50).
int main(int argc, char** argv)
{
    try {
        const int inMemory = argc > 1 ? std::stoi(argv[1]) : 1000;
        const int onScreen = argc > 2 ? std::stoi(argv[2]) : 50;
        MeasureInMemory(inMemory);
        MeasureRealWindow(BURNING_SHIP_PROGRAM, onScreen);
        MeasureHugeWindows(BURNING_SHIP_PROGRAM);
    } catch (const std::exception& error) {
        std::cerr << "measure-memory: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
