/*
 * Checks how the text description of a form is parsed and how it is then applied to a form. The
 * parser's tests hand their text straight to ParseFormDescription. The others go through a
 * resource: the text is registered under a name, and a form built with that name reads it, sets
 * its properties and binds its events through a table of handlers, so the registration has to come
 * first. Both tables of faulty texts compare the whole message, which makes its wording and line
 * number part of what is kept.
 */
#include "platform/forms/FormDescription.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Resources.h"
#include "platform/forms/Form.h"
#include "src/Unit1.h"

namespace {

// The first line ends in a carriage return and a line feed, the others in a line feed alone, and
// both must be taken. The doubled quote in the caption stands for one.
TEST(FormDescription, ReadsEveryKindOfValue) {
    const TFormDescription Description = ParseFormDescription("object Form1: TForm1\r\n"
                                                              "  Left = 192\n"
                                                              "  Font.Height = -13\n"
                                                              "  Caption = 'It''s'\n"
                                                              "  Color = clBtnFace\n"
                                                              "  Font.Style = [fsBold, fsItalic]\n"
                                                              "  Empty = []\n"
                                                              "\n"
                                                              "end\n");
    EXPECT_EQ(Description.ObjectName, "Form1");
    EXPECT_EQ(Description.ClassName, "TForm1");
    // The blank line and the closing end give no property. The test stops here on a wrong count,
    // since the lines below index the list.
    ASSERT_EQ(Description.Properties.size(), 6u);
    EXPECT_EQ(Description.Properties[0].Name, "Left");
    // std::get throws when the variant holds another type, so each of these lines checks the kind
    // of value as well as the value.
    EXPECT_EQ(std::get<long long>(Description.Properties[0].Value), 192);
    EXPECT_EQ(Description.Properties[1].Name, "Font.Height");
    EXPECT_EQ(std::get<long long>(Description.Properties[1].Value), -13);
    EXPECT_EQ(std::get<std::string>(Description.Properties[2].Value), "It's");
    EXPECT_EQ(std::get<TIdentifier>(Description.Properties[3].Value).Name, "clBtnFace");
    EXPECT_EQ(std::get<TIdentifierSet>(Description.Properties[4].Value),
              (TIdentifierSet{"fsBold", "fsItalic"}));
    EXPECT_TRUE(std::get<TIdentifierSet>(Description.Properties[5].Value).empty());
    EXPECT_EQ(Description.Properties[5].Line, 7);
}

// A faulty text and the complete message it must raise, used for the parser's faults and for those
// found when a form reads its description.
struct TBadText {
    const char* Text;
    const char* Message;
};

class FormDescriptionErrors : public testing::TestWithParam<TBadText> {};

// Only EDescriptionError is caught; an exception of another type leaves the body and fails the
// test.
TEST_P(FormDescriptionErrors, NameTheLineAndTheFault) {
    try {
        ParseFormDescription(GetParam().Text);
        FAIL() << "accepted: " << GetParam().Text;
    } catch (const EDescriptionError& Error) {
        EXPECT_EQ(std::string(Error.what()), GetParam().Message);
    }
}

// The line named is where the parser stood: 0 for an empty text, and the last line, 2, when the
// closing end is missing. The number of twenty nines is more than 64 bits hold and is refused
// rather than cut down.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormDescriptionErrors,
    testing::Values(
        TBadText{"", "form description, line 0: no 'object' in the description"},
        TBadText{"object Form1: TForm1\n  Left = 1\n",
                 "form description, line 2: missing the closing 'end'"},
        TBadText{"thing Form1: TForm1\nend\n", "form description, line 1: expected 'object'"},
        TBadText{"object Form1 TForm1\nend\n", "form description, line 1: expected ':'"},
        TBadText{"object F: T\n  Left 1\nend\n", "form description, line 2: expected '='"},
        TBadText{"object F: T\n  Left =\nend\n", "form description, line 2: expected a value"},
        TBadText{"object F: T\n  Caption = 'open\nend\n",
                 "form description, line 2: string not closed on its line"},
        TBadText{"object F: T\n  Left = 99999999999999999999\nend\n",
                 "form description, line 2: expected a whole number"},
        TBadText{"object F: T\n  Font.Style = [fsBold\nend\n",
                 "form description, line 2: expected ']'"},
        TBadText{"object F: T\n  Left = 1 2\nend\n",
                 "form description, line 2: unexpected text at the end of the line"},
        TBadText{"object F: T\n  object Button1: TButton\n  end\nend\n",
                 "form description, line 2: a form description holds no nested objects"},
        TBadText{"object F: T\nend\nLeft = 1\n",
                 "form description, line 3: text after the closing 'end'"}));

// The program's own form, as its stored description makes it.
TEST(StoredDescription, MakesTheMainWindowAndBindsItsHandlers) {
    // Building the form is enough to have its description read; the test makes no application or
    // window.
    TForm1 Form(nullptr);
    EXPECT_EQ(Form.Left, 192);
    EXPECT_EQ(Form.Top, 125);
    EXPECT_EQ(Form.ClientWidth, 862);
    EXPECT_EQ(Form.ClientHeight, 607);
    EXPECT_EQ(Form.BorderStyle, bsNone);
    EXPECT_EQ(Form.Caption, "Form1");
    EXPECT_EQ(Form.Color, clBtnFace);
    EXPECT_EQ(Form.Font.Charset, DEFAULT_CHARSET);
    EXPECT_EQ(Form.Font.Color, clWindowText);
    EXPECT_EQ(Form.Font.Height, -13);
    EXPECT_EQ(Form.Font.Name, "MS Sans Serif");
    EXPECT_EQ(Form.Font.Style, 0);
    EXPECT_FALSE(Form.OldCreateOrder);
    EXPECT_EQ(Form.WindowState, wsMaximized);
    EXPECT_EQ(Form.PixelsPerInch, 120);
    EXPECT_EQ(Form.TextHeight, 16);
    EXPECT_TRUE(Form.OnCreate && Form.OnKeyDown && Form.OnMouseDown && Form.OnMouseMove);
}

// A form whose description comes from the test, with one handler of each kind.
class TProbeForm : public TForm {
public:
    // Description is the name of a resource, not the text. Created is already 0 when this body
    // runs, so an OnCreate raised during the reading is counted and not wiped out afterwards.
    TProbeForm(std::string_view Description) : TForm(nullptr) {
        ReadDescription(Description, Handlers.For(this));
    }
    int Created = 0;
    void Create(TObject*) { ++Created; }
    void Move(TObject*, TShiftState, int, int) {}

private:
    // One table serves the whole class; For(this) ties its entries to the form being built.
    static const THandlerTable<TProbeForm> Handlers;
};

// The names are those a description may write after an event. Create takes one parameter and Move
// four, which lets a test ask for a handler that exists but does not fit the event.
const THandlerTable<TProbeForm> TProbeForm::Handlers{
    {"Create", &TProbeForm::Create},
    {"Move", &TProbeForm::Move},
};

// Nothing but the constructor runs here, so the count of 1 shows that the reading itself raised
// OnCreate, and did so once.
TEST(StoredDescription, OldCreateOrderRaisesOnCreateWhileReading) {
    static const unsigned char Text[] = "object F: TProbeForm\n"
                                        "  OnCreate = Create\n"
                                        "  OldCreateOrder = True\n"
                                        "end\n";
    // The size leaves out the zero that ends the string literal, which is no part of the
    // description.
    static const TResourceRegistration Registration("OldOrder", {Text, sizeof Text - 1});
    EXPECT_EQ(TProbeForm("OldOrder").Created, 1);
}

class StoredDescriptionErrors : public testing::TestWithParam<TBadText> {};

TEST_P(StoredDescriptionErrors, AreRefusedWithTheirReason) {
    // The address of the case's parameter makes the name differ from case to case, so that no two
    // register the same resource.
    const std::string Name = "Bad" + std::to_string(reinterpret_cast<std::uintptr_t>(&GetParam()));
    const std::string_view Text = GetParam().Text;
    // The registration has to stand before the form is built, which looks the text up by name. The
    // bytes are those of a string literal and outlive it.
    const TResourceRegistration Registration(
        Name, {reinterpret_cast<const unsigned char*>(Text.data()), Text.size()});
    try {
        TProbeForm Form(Name);
        FAIL() << "accepted: " << Text;
    } catch (const EDescriptionError& Error) {
        EXPECT_EQ(std::string(Error.what()), GetParam().Message);
    }
}

// These texts are well formed, and their faults show only when the values are put into a form; the
// message can still name the line because each property carries its own. 3000000000 is a whole
// number to the parser but too large for Left.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, StoredDescriptionErrors,
    testing::Values(TBadText{"object F: T\n  Visible = True\nend\n",
                             "form description, line 2: a form has no setting 'Visible'"},
                    TBadText{"object F: T\n  OnMouseMove = Moved\nend\n",
                             "form description, line 2: no handler named 'Moved'"},
                    TBadText{"object F: T\n  OnMouseMove = Create\nend\n",
                             "form description, line 2: 'Create' does not fit OnMouseMove"},
                    TBadText{"object F: T\n  Left = 'far'\nend\n",
                             "form description, line 2: Left takes a number, not a string"},
                    TBadText{"object F: T\n  Left = 3000000000\nend\n",
                             "form description, line 2: Left is out of range"},
                    TBadText{"object F: T\n  Color = clPurpleHaze\nend\n",
                             "form description, line 2: 'clPurpleHaze' is no colour"},
                    TBadText{"object F: T\n  BorderStyle = bsWavy\nend\n",
                             "form description, line 2: 'bsWavy' is no value of BorderStyle"},
                    TBadText{"object F: T\n  Font.Style = [fsBlinking]\nend\n",
                             "form description, line 2: 'fsBlinking' is no value of Font.Style"}));

// A name without a resource raises the same type of exception as a faulty text, so a caller needs
// one handler for both.
TEST(StoredDescription, MissingResourceIsAnError) {
    EXPECT_THROW(TProbeForm("NoSuchForm"), EDescriptionError);
}

} // namespace
