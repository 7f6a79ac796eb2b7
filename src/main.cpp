// SPDX-License-Identifier: MIT
// The Burning Ship program: one window whose button draws the fractal. Start reading at Unit1.h.
#include "Unit1.h"
#include "toolkit/application.h"

int main()
{
    using namespace toolkit;
    RequireDerivedFormResource = true;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return Application->ExitCode();
}
