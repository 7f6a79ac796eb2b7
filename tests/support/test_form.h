// SPDX-License-Identifier: MIT
// The form class that loading is tested on: one button with a click handler and one paint box,
// as the main window has, published under a class name of the test's choosing.
#pragma once

#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/form_class.h"
#include "toolkit/paint_box.h"

#include <string>

namespace test_support {

class TTestForm : public toolkit::TForm {
public:
    using TForm::TForm;

    toolkit::TButton* Button1 = nullptr;
    toolkit::TPaintBox* PaintBox1 = nullptr;
    int clicks = 0;
    toolkit::TObject* sender = nullptr;

    void Button1Click(toolkit::TObject* from);

    // Under its own name, TTestForm.
    static const toolkit::FormClass& Published();
    // The same fields and handler under another name: TForm1 reads the main window's description.
    [[nodiscard]] static toolkit::FormClass PublishedAs(std::string className);
};

} // namespace test_support
