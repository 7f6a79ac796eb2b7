// SPDX-License-Identifier: MIT
// Start-up as the program's main() does it, with the in-memory back end plugged in by its unit:
// the program's application object, made in another file, finds the back end whatever order the
// two were made in.
#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "toolkit/application.h"

#include <gtest/gtest.h>

namespace {

TEST(PlugInTest, InitializeMakesThePluggedInBackEndAndTheMainFormLoads)
{
    using namespace toolkit;
    RequireDerivedFormResource = true;
    Application->Initialize();
    ASSERT_FALSE(Application->Terminated());
    auto* widgets = dynamic_cast<MemoryWidgetSet*>(&Application->Widgets());
    ASSERT_NE(widgets, nullptr);
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application->MainForm(), Form1);
    Application->Run();
    EXPECT_EQ(Application->ExitCode(), 0);
    EXPECT_TRUE(widgets->Errors().empty());
}

} // namespace
