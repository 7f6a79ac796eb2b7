// SPDX-License-Identifier: MIT
// The components that input brings, read from a description and run on the in-memory back end:
// menus, labels, the save dialog, the clipboard, and calls queued from other threads.
#include "backends/memory/memory_widget_set.h"
#include "support/input_form.h"
#include "toolkit/application.h"
#include "toolkit/clipboard.h"
#include "toolkit/exceptions.h"
#include "toolkit/form_loader.h"
#include "toolkit/form_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace toolkit;
using test_support::TInputForm;

// Loads a form from a text description and then drives its components through the in-memory back
// end, which records what reached it and supplies the dialog answers. The fixture joins the two:
// Load fills the form, and Widgets gives access to the back end's records. Malformed descriptions
// are made by changing one spot of the good one with Replace. The last two tests need no
// description; they exercise the application's queue of calls, which other threads may fill and
// the loop's thread empties.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // A pattern that is not found fails the test but not fatally, and the text comes back
    // unchanged. Just the first match is replaced, so a pattern has to be long enough to hit the
    // intended line.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class InputComponentsTest : public ::testing::Test {
protected:
    void Load(const std::string& text) { LoadForm(*form_, TInputForm::Published(), text, "TIN"); }
    // The cast to a reference throws if the application runs on another back end, so no caller has
    // to check for null.
    MemoryWidgetSet& Widgets() { return dynamic_cast<MemoryWidgetSet&>(app_.Widgets()); }

    // Declared before form_, because members are initialised in order and the form needs a living
    // application as its owner.
    TApplication app_{std::make_unique<MemoryWidgetSet>()};
    TInputForm* form_ = new TInputForm(&app_); // NOLINT: app_ owns it
};

TEST_F(InputComponentsTest, DescriptionMakesMenusLabelsAndDialogs)
{
    Load(test_support::kInputFormDescription);
    EXPECT_TRUE(form_->KeyPreview());
    EXPECT_TRUE(form_->OnKeyDown && form_->OnKeyPress);
    EXPECT_EQ(form_->Label1->Caption(), "ready");
    ASSERT_NE(form_->PopupMenu1, nullptr);
    EXPECT_EQ(form_->PaintBox1->PopupMenu(), form_->PopupMenu1);
    // The form names FormMenu before the description reaches that menu, so a reference must also
    // resolve to a component that comes later.
    EXPECT_EQ(form_->PopupMenu(), form_->FindComponent("FormMenu"));
    EXPECT_EQ(form_->Button1->PopupMenu(), nullptr);
    EXPECT_TRUE(form_->PaintBox1->OnMouseDown && form_->PaintBox1->OnMouseMove &&
                form_->PaintBox1->OnMouseUp && form_->PaintBox1->OnMouseWheel);

    // A copy of the list, since the items are still examined after their menu is deleted.
    const std::vector<TMenuItem*> items = form_->PopupMenu1->Items();
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0]->Name(), "ZoomIn");
    EXPECT_EQ(items[0]->ShortCut(), "+");
    EXPECT_TRUE(items[0]->Enabled() && items[0]->OnClick && !items[0]->IsSeparator());
    EXPECT_TRUE(items[1]->IsSeparator());
    EXPECT_EQ(items[2]->ShortCut(), "Ctrl+S");
    EXPECT_FALSE(items[2]->Enabled());
    // Items are the form's, as every named component is; the menu lists them.
    EXPECT_EQ(items[2]->Owner(), form_);
    EXPECT_EQ(items[2]->Menu(), form_->PopupMenu1);

    EXPECT_EQ(form_->SaveDialog1->Title(), "Save the picture");
    EXPECT_EQ(form_->SaveDialog1->DefaultExt(), "png");

    // A menu that goes leaves no control and no item pointing at it; the items stay the form's.
    delete form_->PopupMenu1; // NOLINT(cppcoreguidelines-owning-memory)
    EXPECT_EQ(form_->PaintBox1->PopupMenu(), nullptr);
    for (const TMenuItem* item : items) {
        EXPECT_EQ(item->Menu(), nullptr);
        EXPECT_EQ(item->Owner(), form_);
    }
}

TEST_F(InputComponentsTest, MalformedDescriptionsNameTheLineAndTheProblem)
{
    const std::string good = test_support::kInputFormDescription;
    struct BadCase {
        const char* what;
        std::string text;
        int line;
        const char* problem;
    };
    const BadCase cases[] = {
        {"unknown menu", Replace(good, "PopupMenu = PopupMenu1", "PopupMenu = Nope"), 26,
         "unknown component 'Nope' for PopupMenu"},
        {"menu that is no menu", Replace(good, "PopupMenu = FormMenu", "PopupMenu = Label1"), 7,
         "component 'Label1' for PopupMenu must be a TPopupMenu"},
        {"string for a menu", Replace(good, "PopupMenu = PopupMenu1", "PopupMenu = \"x\""), 26,
         "property 'PopupMenu' takes an identifier, not a string"},
        {"item outside a menu", Replace(good, "Label1: TLabel", "Label1: TMenuItem"), 28,
         "TMenuItem belongs in a TPopupMenu"},
        {"control in a menu", Replace(good, "Line1: TMenuItem", "Line1: TButton"), 41,
         "TButton cannot be nested in a component"},
        {"item in an item",
         Replace(good, "Caption = \"-\"", "Sub: TMenuItem {\n            Caption = \"x\"\n}"), 42,
         "TMenuItem cannot hold components"},
        {"not a truth value", Replace(good, "Enabled = False", "Enabled = No"), 47,
         "property 'Enabled' takes True or False, not No"},
        {"number for a truth value", Replace(good, "KeyPreview = True", "KeyPreview = 1"), 4,
         "property 'KeyPreview' takes an identifier, not an integer"},
        {"handler of other parameters",
         Replace(good, "OnMouseDown = PaintBox1MouseDown", "OnMouseDown = Button1Click"), 22,
         "handler 'Button1Click' of TInputForm does not take the parameters of OnMouseDown"},
        {"click handler with a key's",
         Replace(good, "OnClick = Button1Click", "OnClick = FormKeyDown"), 14,
         "does not take the parameters of OnClick"},
        {"unknown item handler", Replace(good, "OnClick = MenuClick", "OnClick = Gone"), 39,
         "unknown handler 'Gone' of TInputForm"},
        {"filter without patterns", Replace(good, "|All files|*\"", "|All files\""), 59,
         "'All files' has no patterns after it"},
        {"filter with an empty pattern", Replace(good, "*.png|", "*.png;|"), 59,
         "an empty pattern for 'PNG image'"},
        {"label property of a menu",
         Replace(good, "FormMenu: TPopupMenu {", "FormMenu: TPopupMenu {\n        Caption = \"m\""),
         52, "unknown property 'Caption' of TPopupMenu"},
    };
    for (const BadCase& c : cases) {
        // A failed load can leave a form partly built, so a case gets a fresh one and deletes it
        // before the next.
        auto* form = new TInputForm(&app_); // NOLINT(cppcoreguidelines-owning-memory)
        try {
            LoadForm(*form, TInputForm::Published(), c.text, "TIN");
            // Reached only if the load did not throw. An exception other than FormError is not
            // caught here and fails the whole test.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FormError& error) {
            const std::string message = error.what();
            EXPECT_EQ(error.Line(), c.line) << c.what << ": " << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << c.what << ": " << message;
        }
        delete form; // NOLINT(cppcoreguidelines-owning-memory)
    }
}

TEST_F(InputComponentsTest, SaveDialogAnswersThePathWithItsExtensionOrNothing)
{
    Load(test_support::kInputFormDescription);
    TSaveDialog& dialog = *form_->SaveDialog1;
    dialog.SetFileName("ship");
    struct Case {
        // No value means that the user cancelled.
        std::optional<std::string> answer;
        bool chosen = false;
        const char* fileName = "";
    };
    // The cases share one dialog, so their order matters: the two refusals at the end must leave
    // the name from the case before them. An extension in other letter case is kept, a dot in a
    // directory does not count as one, and a name that merely starts with a dot still gets the
    // extension. An empty answer is treated as a cancel.
    const Case cases[] = {
        {"/tmp/view", true, "/tmp/view.png"},         {"/tmp/view.PNG", true, "/tmp/view.PNG"},
        {"/tmp/a.b/view", true, "/tmp/a.b/view.png"}, {"/tmp/.png", true, "/tmp/.png.png"},
        {std::nullopt, false, "/tmp/.png.png"},       {"", false, "/tmp/.png.png"},
    };
    for (const Case& c : cases) {
        Widgets().AnswerSaveDialogs(c.answer);
        EXPECT_EQ(dialog.Execute(), c.chosen) << c.answer.value_or("cancel");
        EXPECT_EQ(dialog.FileName(), c.fileName);
    }
    // The first request shows what the dialog was given before any answer changed its file name,
    // hence "ship".
    const SaveDialogRequest& first = Widgets().SaveDialogRequests().front();
    EXPECT_EQ(first.title, "Save the picture");
    EXPECT_EQ(first.defaultExt, "png");
    EXPECT_EQ(first.fileName, "ship");
    EXPECT_EQ(first.filters,
              (std::vector<FileFilter>{{"PNG image", {"*.png"}}, {"All files", {"*"}}}));

    // Without a dialog, Execute says no at once and the program saves another way.
    Widgets().SetSaveDialogAvailable(false);
    // An answer is ready, so a false result shows that it was not used; the unchanged count shows
    // that the back end was not even asked.
    Widgets().AnswerSaveDialogs("/tmp/never");
    const std::size_t asked = Widgets().SaveDialogRequests().size();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(Widgets().SaveDialogRequests().size(), asked);
}

TEST_F(InputComponentsTest, ClipboardKeepsACopyOfThePicture)
{
    TClipboard clipboard(app_);
    std::vector<Pixel> pixels{0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000001};
    ASSERT_TRUE(clipboard.SetImage(3, 2, pixels));
    // Changing the source afterwards would show through if the clipboard merely referred to it.
    pixels[0] = 0;
    ASSERT_TRUE(Widgets().ClipboardImage());
    EXPECT_EQ(Widgets().ClipboardImage()->width, 3);
    EXPECT_EQ(Widgets().ClipboardImage()->height, 2);
    EXPECT_EQ(Widgets().ClipboardImage()->pixels[0], 0x112233U);
    EXPECT_THROW((void)clipboard.SetImage(2, 2, pixels), Exception);
    // -1 times -6 is 6, the number of pixels given, so negative sizes must be refused on their
    // own.
    EXPECT_THROW((void)clipboard.SetImage(-1, -6, pixels), Exception);

    // From a surface: what it shows, the background where it keeps nothing.
    Surface surface(4, 4, 0xF0F0F0);
    surface.SetContentArea({0, 0, 2, 2});
    surface.SetPixel(1, 1, 0x00FF00);
    // The rectangle gives edges, with right and bottom exclusive: columns 1 and 2 of row 1. Pixel
    // (1, 1) lies in the content area and is green; (2, 1) lies outside it and yields the
    // background.
    ASSERT_TRUE(clipboard.SetImage(surface, {1, 1, 3, 2}));
    EXPECT_EQ(Widgets().ClipboardImage()->pixels, (std::vector<Pixel>{0x00FF00, 0xF0F0F0}));
}

TEST_F(InputComponentsTest, CallsQueuedFromAnotherThreadRunOnTheLoopsThreadInOrder)
{
    // Neither vector needs a lock: the worker only queues the calls, and their bodies run on this
    // thread.
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // i is captured by value, because the loop variable is gone by the time the call runs.
            app_.QueueAsyncCall([&ran, &threads, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    worker.join();
    // Queuing wakes the back end once per call but runs none of them, even after the worker has
    // ended.
    EXPECT_EQ(Widgets().AsyncWakes(), 100);
    EXPECT_TRUE(ran.empty());
    // The loop: a call it runs may queue another, which it runs too.
    app_.QueueAsyncCall([&] { app_.QueueAsyncCall([&] { ran.push_back(100); }); });
    Widgets().Run(app_);
    // The worker's 100 calls and the nested one, which must come last because it was queued while
    // the loop was already running.
    ASSERT_EQ(ran.size(), 101U);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    }
    for (const std::thread::id id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(InputComponentsTest, QueuedCallsAreGuardedAndDroppedOnceTheApplicationEnds)
{
    int ran = 0;
    app_.QueueAsyncCall([&] { ++ran; });
    app_.QueueAsyncCall([] { throw std::runtime_error("the band failed"); });
    app_.QueueAsyncCall([&] { ++ran; });
    // The error ends the program as an event's would, and the call after it is dropped.
    EXPECT_EQ(app_.ProcessAsyncCalls(), 2U);
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(Widgets().Errors().size(), 1U);
    EXPECT_EQ(Widgets().Errors()[0], "the band failed");
    EXPECT_EQ(app_.ExitCode(), 1);
    // Ended: what comes now is dropped, from any thread.
    std::thread([&] { app_.QueueAsyncCall([&] { ++ran; }); }).join();
    EXPECT_EQ(app_.ProcessAsyncCalls(), 0U);
    EXPECT_EQ(ran, 1);
}

} // namespace
