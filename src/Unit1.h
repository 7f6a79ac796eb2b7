// SPDX-License-Identifier: MIT
// The main window: the button that draws the Burning Ship and the area it draws into. Its layout
// and the binding of the button to Button1Click come from the stored description TFORM1.
#pragma once

#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/form_class.h"
#include "toolkit/paint_box.h"

class TForm1 : public toolkit::TForm {
public:
    using TForm::TForm;

    toolkit::TButton* Button1 = nullptr;
    toolkit::TPaintBox* PaintBox1 = nullptr;

    void Button1Click(toolkit::TObject* Sender);

    // The fields and handlers that the description binds by name.
    static const toolkit::FormClass& Published();
};

extern TForm1* Form1;
