// SPDX-License-Identifier: MIT
// The main window loaded from its stored description as start-up loads it, on the in-memory back
// end: for the programs and tests that need what the window is (its sizes, its controls) without
// opening one, so that the loader is the only reader of what the description means.
#pragma once

#include "Unit1.h"
#include "toolkit/application.h"

class MainWindowInMemory {
public:
    // Throws toolkit::EResNotFound when the description is missing, FormError when it does not
    // load, std::bad_alloc when memory runs out.
    MainWindowInMemory();

    [[nodiscard]] const TForm1& Form() const { return *form_; }

private:
    toolkit::TApplication application_;
    TForm1* form_ = nullptr; // owned by application_
};
