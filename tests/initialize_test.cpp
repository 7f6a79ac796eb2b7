// SPDX-License-Identifier: MIT
// Start-up in a program that plugs in no back end: this test program links the in-memory back
// end's library, but not its plug-in unit.
#include "toolkit/application.h"
#include "toolkit/exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InitializeWithoutABackEndTest, EndsWithStatusOneSayingSo)
{
    toolkit::TApplication app;
    testing::internal::CaptureStderr();
    app.Initialize();
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_EQ(error, std::string(toolkit::TApplication::Identity().name) +
                         ": no window-system back end is plugged into the program\n");
    EXPECT_THROW((void)app.Widgets(), toolkit::Exception);
}

} // namespace
