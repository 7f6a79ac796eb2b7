// SPDX-License-Identifier: MIT
// Building a form from a description: what binds, and every way a description can be wrong.
#include "backends/memory/memory_widget_set.h"
#include "support/test_form.h"
#include "toolkit/application.h"
#include "toolkit/form_loader.h"
#include "toolkit/form_reader.h"
#include "toolkit/paint_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace toolkit;

using test_support::TTestForm;

const char* const kGood = R"(Test: TTestForm {
    Caption = "A test"
    ClientWidth = 300
    ClientHeight = 200
    Button1: TButton {
        Left = 10
        Top = 20
        Width = 30
        Height = 40
        Caption = "Go"
        OnClick = Button1Click
    }
    PaintBox1: TPaintBox {
        Width = 100
        Height = 50
    }
}
)";

class FormLoaderTest : public ::testing::Test {
protected:
    void Load(const std::string& text) { LoadForm(*form_, TTestForm::Published(), text, "TTEST"); }

    TApplication app_{std::make_unique<MemoryWidgetSet>()};
    TTestForm* form_ = new TTestForm(&app_); // NOLINT: app_ owns it
};

TEST_F(FormLoaderTest, BindsFieldsPropertiesAndHandlers)
{
    Load(kGood);
    EXPECT_EQ(form_->Name(), "Test");
    EXPECT_EQ(form_->Caption(), "A test");
    EXPECT_EQ(form_->ClientWidth(), 300);
    EXPECT_EQ(form_->ClientHeight(), 200);
    ASSERT_NE(form_->Button1, nullptr);
    ASSERT_NE(form_->PaintBox1, nullptr);
    EXPECT_EQ(form_->Button1->BoundsRect(), (Rect{10, 20, 40, 60}));
    EXPECT_EQ(form_->Button1->Caption(), "Go");
    EXPECT_EQ(form_->Button1->Parent(), form_);
    EXPECT_EQ(form_->Button1->Owner(), form_);
    EXPECT_EQ(form_->Controls().size(), 2U);
    form_->Button1->Click();
    EXPECT_EQ(form_->clicks, 1);
    EXPECT_EQ(form_->sender, form_->Button1);
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

struct BadCase {
    const char* what;
    std::string text;
    int line;
    const char* problem;
};

TEST_F(FormLoaderTest, MalformedDescriptionsNameTheLineAndTheProblem)
{
    const BadCase cases[] = {
        {"syntax", Replace(kGood, "Left = 10", "Left 10"), 6, "expected '='"},
        {"root class", Replace(kGood, "TTestForm", "TOther"), 1, "'TOther', not TTestForm"},
        {"unknown class", Replace(kGood, "TPaintBox", "TImage"), 13, "unknown class 'TImage'"},
        {"unknown property", Replace(kGood, "Top = 20", "Colour = 20"), 7,
         "unknown property 'Colour' of TButton"},
        {"wrong type", Replace(kGood, "    Width = 30\n", "    Width = \"30\"\n"), 8,
         "'Width' takes an integer, not a string"},
        {"string for handler", Replace(kGood, "OnClick = Button1Click", "OnClick = \"x\""), 11,
         "'OnClick' takes an identifier"},
        {"out of range", Replace(kGood, "Width = 100", "Width = -1"), 14,
         "'Width' must lie between 0 and 32767"},
        {"client area beyond any screen",
         Replace(kGood, "ClientHeight = 200", "ClientHeight = 8193"), 4,
         "'ClientHeight' must lie between 0 and 8192"},
        {"unknown handler", Replace(kGood, "= Button1Click", "= Button2Click"), 11,
         "unknown handler 'Button2Click' of TTestForm"},
        {"duplicate name", Replace(kGood, "PaintBox1: TPaintBox", "Button1: TPaintBox"), 13,
         "duplicate component name 'Button1'"},
        {"duplicate of the root", Replace(kGood, "PaintBox1: TPaintBox", "Test: TPaintBox"), 13,
         "duplicate component name 'Test'"},
        {"missing field", Replace(kGood, "PaintBox1: TPaintBox", "Other: TPaintBox"), 1,
         "no component 'PaintBox1'"},
        {"field of another class", Replace(kGood, "PaintBox1: TPaintBox", "PaintBox1: TButton"), 13,
         "component 'PaintBox1' must be a TPaintBox"},
        {"child of a control", Replace(kGood, "Caption = \"Go\"", "Inner: TButton {\n}"), 10,
         "TButton cannot hold components"},
    };
    for (const BadCase& c : cases) {
        TTestForm* form = new TTestForm(&app_); // NOLINT: app_ owns it
        try {
            LoadForm(*form, TTestForm::Published(), c.text, "TTEST");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FormError& error) {
            const std::string message = error.what();
            EXPECT_EQ(error.Line(), c.line) << c.what << ": " << message;
            EXPECT_NE(message.find("Form resource TTEST, line " + std::to_string(c.line) + ": "),
                      std::string::npos)
                << c.what << ": " << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << c.what << ": " << message;
        }
        delete form; // NOLINT
    }
}

// Created while no description is required, as a form of the toolkit's own might be.
class FormWithoutRequiredDescriptionTest : public ::testing::Test {
protected:
    FormWithoutRequiredDescriptionTest() { RequireDerivedFormResource = false; }
    ~FormWithoutRequiredDescriptionTest() override { RequireDerivedFormResource = required_; }
    FormWithoutRequiredDescriptionTest(const FormWithoutRequiredDescriptionTest&) = delete;
    FormWithoutRequiredDescriptionTest&
    operator=(const FormWithoutRequiredDescriptionTest&) = delete;
    FormWithoutRequiredDescriptionTest(FormWithoutRequiredDescriptionTest&&) = delete;
    FormWithoutRequiredDescriptionTest& operator=(FormWithoutRequiredDescriptionTest&&) = delete;

    bool required_ = RequireDerivedFormResource;
    MemoryWidgetSet* widgets_ = new MemoryWidgetSet; // NOLINT: app_ owns it
    TApplication app_{std::unique_ptr<MemoryWidgetSet>(widgets_)};
};

// No fields, nothing to make: an empty form is all there is to it.
class TBlankForm : public TForm {
public:
    using TForm::TForm;

    static const FormClass& Published()
    {
        static const FormClass published("TBlankForm");
        return published;
    }
};

TEST_F(FormWithoutRequiredDescriptionTest, MissingOneIsAnErrorWhenTheFieldsNeedIt)
{
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    EXPECT_EQ(form, nullptr) << "never a form with null controls";
    ASSERT_EQ(widgets_->Errors().size(), 1U);
    const std::string& message = widgets_->Errors()[0];
    EXPECT_NE(message.find("Form resource TTESTFORM not found"), std::string::npos) << message;
    EXPECT_NE(message.find("Button1, PaintBox1"), std::string::npos) << message;
    EXPECT_EQ(app_.ExitCode(), 1);
    EXPECT_EQ(app_.ComponentCount(), 0U);
}

TEST_F(FormWithoutRequiredDescriptionTest, FieldlessFormIsEmptyAndAPresentOneLoads)
{
    TBlankForm* blank = nullptr;
    app_.CreateForm(blank);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->ComponentCount(), 0U);

    widgets_->SetResource("TTESTFORM", kGood);
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->Button1, nullptr);
    EXPECT_NE(form->PaintBox1, nullptr);
    EXPECT_TRUE(widgets_->Errors().empty());
    EXPECT_EQ(app_.ExitCode(), 0);
}

} // namespace
