// SPDX-License-Identifier: MIT
#include "loaded_main_window.h"

#include "Unit1.h"
#include "backends/memory/memory_widget_set.h"
#include "toolkit/application.h"

#include <memory>
#include <stdexcept>

LoadedMainWindow LoadMainWindow()
{
    toolkit::TApplication application{std::make_unique<toolkit::MemoryWidgetSet>()};
    TForm1* form = nullptr;
    application.CreateForm(form);
    if (form == nullptr) {
        throw std::runtime_error("the main window could not be made in memory");
    }
    return {form->Left(),
            form->Top(),
            form->ClientWidth(),
            form->ClientHeight(),
            std::string(form->Caption()),
            form->Button1->Caption()};
}
