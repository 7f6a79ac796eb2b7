// The real program under valgrind's memcheck on a private X server: started, clicked, resized,
// clicked and closed, with no memory error and no definite or indirect leak. Pixels are not
// compared: memcheck computes long double in 64 bits, not 80.
#include "main_layout.h"
#include "present_counter.h"
#include "process_stats.h"
#include "program_process.h"
#include "virtual_x_server.h"
#include "x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What memcheck returns when it found an error, unlike any status of the program.
constexpr int kErrorStatus = 99;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The summary lines of the log, for the test's output.
std::string Summary(const std::string& log)
{
    std::istringstream lines(log);
    std::string line;
    std::string summary;
    bool inLeakSummary = false;
    while (std::getline(lines, line)) {
        inLeakSummary = inLeakSummary || line.find("LEAK SUMMARY") != std::string::npos;
        if (inLeakSummary || line.find("ERROR SUMMARY") != std::string::npos ||
            line.find("in use at exit") != std::string::npos) {
            summary += line + '\n';
        }
        inLeakSummary = inLeakSummary && line.find("suppressed:") == std::string::npos;
    }
    return summary;
}

TEST(Memcheck, ClickResizeClickAndCloseWithoutErrorsOrLeaks)
{
    VirtualXServer server;
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() /
        ("burning-ship-memcheck-" + std::to_string(getpid()) + ".log");
    ProgramProcess program(
        {VALGRIND_PROGRAM, "--error-exitcode=" + std::to_string(kErrorStatus), "--leak-check=full",
         "--num-callers=40", "--show-leak-kinds=definite,indirect",
         "--errors-for-leak-kinds=definite,indirect", "--suppressions=" MEMCHECK_SUPPRESSIONS,
         "--log-file=" + log.string(), BURNING_SHIP_PROGRAM});
    XTestClient client;
    ASSERT_EQ(client.WaitForWindows(program.Pid(), 60s), 1);
    ASSERT_TRUE(WaitUntilIdle(program.Pid(), 500ms, 60s));
    const MainLayout& layout = StoredMainLayout();
    const toolkit::Point button = layout.ButtonCentre();
    PresentCounter presents(client.Window(), layout.paintArea);

    int shown = presents.Count();
    client.Click(button.x, button.y);
    ASSERT_EQ(presents.WaitForCount(shown + 1, 120s), shown + 1) << "the first picture";

    client.Resize(1000, 700);
    ASSERT_TRUE(WaitUntilIdle(program.Pid(), 500ms, 60s));
    shown = presents.Count();
    client.Click(button.x, button.y);
    ASSERT_EQ(presents.WaitForCount(shown + 1, 120s), shown + 1) << "the picture after the resize";

    client.RequestClose();
    const std::optional<int> status = program.Wait(120s);
    const std::string report = ReadFile(log);
    std::filesystem::remove(log);
    std::cout << Summary(report);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0) << report << program.StandardError();
}

} // namespace
