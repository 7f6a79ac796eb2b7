// SPDX-License-Identifier: MIT
#include "loaded_main_window.h"

#include "main_window_in_memory.h"

// Copies the values out of a window that lives only for this call, so the result does not depend
// on it.
LoadedMainWindow LoadMainWindow()
{
    const MainWindowInMemory window;
    const TForm1& form = window.Form();
    // Follows the member order of LoadedMainWindow; swapped integers would still compile.
    return {form.Left(),
            form.Top(),
            form.ClientWidth(),
            form.ClientHeight(),
            std::string(form.Caption()),
            form.Button1->Caption()};
}
