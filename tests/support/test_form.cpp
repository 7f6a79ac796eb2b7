// SPDX-License-Identifier: MIT
#include "test_form.h"

#include <utility>

namespace test_support {

// Counts clicks and keeps the latest sender for a test to check, and publishes the two fields and
// the handler by name; Published() builds its description on the first call and then shares it.
void TTestForm::Button1Click(toolkit::TObject* from)
{
    ++clicks;
    sender = from;
}

const toolkit::FormClass& TTestForm::Published()
{
    static const toolkit::FormClass published = PublishedAs("TTestForm");
    return published;
}

toolkit::FormClass TTestForm::PublishedAs(std::string className)
{
    toolkit::FormClass published(std::move(className));
    published.Field("Button1", &TTestForm::Button1)
        .Field("PaintBox1", &TTestForm::PaintBox1)
        .Method("Button1Click", &TTestForm::Button1Click);
    return published;
}

} // namespace test_support
