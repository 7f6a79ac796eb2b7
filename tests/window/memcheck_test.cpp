// SPDX-License-Identifier: MIT
// The real program under valgrind's memcheck on a private X server: started, clicked, resized,
// clicked and closed, with no memory error and no definite or indirect leak. Pixels are not
// compared: memcheck computes long double in 64 bits, not 80.
#include "present_counter.h"
#include "real_window_fixture.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What memcheck returns when it found an error, unlike any status of the program.
constexpr int kErrorStatus = 99;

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

// The log of this test process's run.
std::filesystem::path LogFile()
{
    return std::filesystem::temp_directory_path() /
           ("burning-ship-memcheck-" + std::to_string(getpid()) + ".log");
}

// The program under memcheck; it starts and draws many times slower than on its own.
class Memcheck : public RealWindowTest {
protected:
    Memcheck()
        : RealWindowTest(Launch{
              {VALGRIND_PROGRAM, "--error-exitcode=" + std::to_string(kErrorStatus),
               "--leak-check=full", "--num-callers=40", "--show-leak-kinds=definite,indirect",
               "--errors-for-leak-kinds=definite,indirect", "--suppressions=" MEMCHECK_SUPPRESSIONS,
               "--log-file=" + LogFile().string(), BURNING_SHIP_PROGRAM},
              60s,
              120s})
    {}
};

TEST_F(Memcheck, ClickResizeClickAndCloseWithoutErrorsOrLeaks)
{
    Start();
    ASSERT_TRUE(client_->WaitUntilAnswered(120s));
    PresentCounter presents(client_->Window(), Layout().paintArea);

    int shown = presents.Count();
    ClickButton();
    ASSERT_EQ(presents.WaitForCount(shown + 1, 120s), shown + 1) << "the first picture";

    client_->Resize(1000, 700);
    ASSERT_TRUE(client_->WaitUntilAnswered(120s, {999, 699}));
    shown = presents.Count();
    ClickButton();
    ASSERT_EQ(presents.WaitForCount(shown + 1, 120s), shown + 1) << "the picture after the resize";

    client_->RequestClose();
    const std::optional<int> status = program_->Wait(120s);
    const std::string report = ReadTextFile(LogFile());
    std::filesystem::remove(LogFile());
    std::cout << Summary(report);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0) << report << program_->StandardError();
}

} // namespace
