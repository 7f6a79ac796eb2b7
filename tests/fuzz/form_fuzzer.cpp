// SPDX-License-Identifier: MIT
// Any bytes as a stored form description: either the form loads whole, every field bound, or the
// reader or loader rejects it with a FormError that names a line of the text. Anything else (a
// crash, another exception, a leak, a sanitizer report) is a fault.
#include "backends/memory/memory_widget_set.h"
#include "support/test_form.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/form_loader.h"
#include "toolkit/form_reader.h"
#include "toolkit/paint_box.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace toolkit;

constexpr std::string_view kResource = "TFUZZFORM";

using test_support::TTestForm;

// Published under the main window's class name, so that the real description loads as it is.
const FormClass& FuzzFormClass()
{
    static const FormClass published = TTestForm::PublishedAs("TForm1");
    return published;
}

[[noreturn]] void Fault(const std::string& what, std::string_view text)
{
    (void)std::fprintf(stderr, "form-fuzzer: %s\n--- input (%zu bytes) ---\n%.*s\n---\n",
                       what.c_str(), text.size(),
                       static_cast<int>(std::min<std::size_t>(text.size(), 2000)), text.data());
    std::abort();
}

int LineCount(std::string_view text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The message must read "Form resource TFUZZFORM, line N: problem" with N a line of the text.
void CheckRejection(const FormError& error, std::string_view text)
{
    const std::string message = error.what();
    const std::string prefix =
        "Form resource " + std::string(kResource) + ", line " + std::to_string(error.Line()) + ": ";
    if (error.Line() < 1 || error.Line() > LineCount(text)) {
        Fault("rejection names line " + std::to_string(error.Line()) + " of " +
                  std::to_string(LineCount(text)) + ": " + message,
              text);
    }
    if (!message.starts_with(prefix) || message.size() == prefix.size()) {
        Fault("rejection without a line and a problem: '" + message + "'", text);
    }
}

// The components below a node, nested ones too: the form owns them all, menu items as well.
std::size_t Descendants(const FormNode& node)
{
    std::size_t count = node.children.size();
    for (const FormNode& child : node.children) {
        count += Descendants(child);
    }
    return count;
}

// An accepted description made a whole form: both fields bound to components the form owns,
// under their names, and the form named after the root.
void CheckAccepted(TTestForm& form, const FormNode& root, std::string_view text)
{
    if (form.Button1 == nullptr || form.PaintBox1 == nullptr) {
        Fault("accepted with a field unbound", text);
    }
    if (form.Button1->Owner() != &form || form.PaintBox1->Owner() != &form ||
        form.Button1->Name() != "Button1" || form.PaintBox1->Name() != "PaintBox1") {
        Fault("accepted with a field bound to a stray component", text);
    }
    if (form.Name() != root.name || form.ComponentCount() != Descendants(root)) {
        Fault("accepted, but the form is not the one described", text);
    }
    // A bound handler runs, an unbound one is simply absent.
    form.Button1->Click();
    if (form.clicks > 1) {
        Fault("one click ran the handler more than once", text);
    }
}

TApplication& FuzzApplication()
{
    static TApplication application{std::make_unique<MemoryWidgetSet>()};
    return application;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FormNode root;
    try {
        root = ReadFormDescription(text, kResource);
    } catch (const FormError& error) {
        CheckRejection(error, text);
        return 0;
    }
    // Owned by the application until freed here; a failed load leaves it half-built.
    const std::unique_ptr<TTestForm> form = std::make_unique<TTestForm>(&FuzzApplication());
    try {
        LoadForm(*form, FuzzFormClass(), text, kResource);
    } catch (const FormError& error) {
        CheckRejection(error, text);
        return 0;
    }
    CheckAccepted(*form, root, text);
    return 0;
}
