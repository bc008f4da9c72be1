/*
 * Turns a stored form description into a form's settings and bound handlers, then gives the form
 * its window and passes input on to its events. ReadDescription looks each property up in the
 * Settings table, whose setters convert the value or throw EDescriptionError with the property's
 * line. The application calls AfterConstruction later, which makes the window from the settings as
 * they then stand. OnCreate is raised by one of these two, as OldCreateOrder decides.
 */
#include "platform/forms/Form.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/core/Resources.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormDescription.h"
#include "platform/input/KeyCodes.h"

namespace {

const char* KindOf(const TDescriptionValue& Value) {
    // The words must keep the order of the variant's alternatives, since index() picks among them.
    constexpr std::array<const char*, std::variant_size_v<TDescriptionValue>> Kinds{
        "a number", "a string", "a name", "a set"};
    return Kinds[Value.index()];
}

template <class T> const T& ValueAs(const TDescriptionProperty& Property, const char* Expected) {
    if (const T* Value = std::get_if<T>(&Property.Value)) {
        return *Value;
    }
    throw EDescriptionError(Property.Line, Property.Name + " takes " + Expected + ", not " +
                                               KindOf(Property.Value));
}

int IntegerOf(const TDescriptionProperty& Property) {
    const long long Value = ValueAs<long long>(Property, "a number");
    // The description holds numbers as long long, so the range is checked before narrowing; a
    // plain cast would change a large value silently.
    if (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max()) {
        throw EDescriptionError(Property.Line, Property.Name + " is out of range");
    }
    return static_cast<int>(Value);
}

const std::string& NameOf(const TDescriptionProperty& Property) {
    return ValueAs<TIdentifier>(Property, "a name").Name;
}

// Matches the name exactly, case included, against the pairs in Names; a name not among them is an
// error rather than a default.
template <class Enum, std::size_t N>
Enum EnumOf(const TDescriptionProperty& Property,
            const std::array<std::pair<std::string_view, Enum>, N>& Names) {
    const std::string& Name = NameOf(Property);
    for (const auto& [Each, Value] : Names) {
        if (Each == Name) {
            return Value;
        }
    }
    throw EDescriptionError(Property.Line, "'" + Name + "' is no value of " + Property.Name);
}

bool BooleanOf(const TDescriptionProperty& Property) {
    return EnumOf(Property, std::array<std::pair<std::string_view, bool>, 2>{
                                {{"False", false}, {"True", true}}});
}

TColor ColorOf(const TDescriptionProperty& Property) {
    if (const auto Color = IdentToColor(NameOf(Property))) {
        return *Color;
    }
    throw EDescriptionError(Property.Line, "'" + NameOf(Property) + "' is no colour");
}

std::uint8_t FontStylesOf(const TDescriptionProperty& Property) {
    constexpr std::array<std::pair<std::string_view, TFontStyle>, 4> Styles{
        {{"fsBold", fsBold},
         {"fsItalic", fsItalic},
         {"fsUnderline", fsUnderline},
         {"fsStrikeOut", fsStrikeOut}}};
    std::uint8_t Bits = 0;
    for (const std::string& Member : ValueAs<TIdentifierSet>(Property, "a set")) {
        // Each member is wrapped as a property of its own, so that EnumOf can look it up and
        // report an unknown one with the set's name and line. The enum value is a bit position:
        // fsBold (0) and fsUnderline (2) give 1 | 4 = 5. An empty set gives 0, and a repeated
        // member changes nothing.
        Bits |= static_cast<std::uint8_t>(
            1u << EnumOf(TDescriptionProperty{Property.Name, TIdentifier{Member}, Property.Line},
                         Styles));
    }
    return Bits;
}

template <class Event>
Event HandlerOf(const TDescriptionProperty& Property, const THandlerLookup& Handlers) {
    const std::string& Name = NameOf(Property);
    const std::optional<TEventHandler> Handler = Handlers(Name);
    if (!Handler) {
        throw EDescriptionError(Property.Line, "no handler named '" + Name + "'");
    }
    // The variant's alternative records the handler's signature, so a key handler named for
    // OnMouseMove is refused here instead of being called with the wrong arguments.
    if (const Event* Bound = std::get_if<Event>(&*Handler)) {
        return *Bound;
    }
    throw EDescriptionError(Property.Line, "'" + Name + "' does not fit " + Property.Name);
}

using TSetter = void (*)(TCustomForm&, const TDescriptionProperty&, const THandlerLookup&);

struct TSetting {
    std::string_view Name;
    TSetter Apply;
};

// The names are matched whole, so "Font.Color" is one entry and not a path to follow. The array's
// size must equal the number of entries: a spare element would have an empty name and a null
// Apply.
const std::array<TSetting, 20> Settings{{
    {"Left", [](TCustomForm& F, const auto& P, const auto&) { F.Left = IntegerOf(P); }},
    {"Top", [](TCustomForm& F, const auto& P, const auto&) { F.Top = IntegerOf(P); }},
    {"ClientWidth",
     [](TCustomForm& F, const auto& P, const auto&) { F.ClientWidth = IntegerOf(P); }},
    {"ClientHeight",
     [](TCustomForm& F, const auto& P, const auto&) { F.ClientHeight = IntegerOf(P); }},
    {"BorderStyle",
     [](TCustomForm& F, const auto& P, const auto&) {
         F.BorderStyle = EnumOf(
             P, std::array<std::pair<std::string_view, TFormBorderStyle>, 3>{
                    {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}}});
     }},
    {"Caption", [](TCustomForm& F, const auto& P,
                   const auto&) { F.Caption = ValueAs<std::string>(P, "a string"); }},
    {"Color", [](TCustomForm& F, const auto& P, const auto&) { F.Color = ColorOf(P); }},
    {"Font.Charset",
     [](TCustomForm& F, const auto& P, const auto&) {
         F.Font.Charset =
             EnumOf(P, std::array<std::pair<std::string_view, int>, 2>{
                           {{"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}}});
     }},
    {"Font.Color", [](TCustomForm& F, const auto& P, const auto&) { F.Font.Color = ColorOf(P); }},
    {"Font.Height",
     [](TCustomForm& F, const auto& P, const auto&) { F.Font.Height = IntegerOf(P); }},
    {"Font.Name", [](TCustomForm& F, const auto& P,
                     const auto&) { F.Font.Name = ValueAs<std::string>(P, "a string"); }},
    {"Font.Style",
     [](TCustomForm& F, const auto& P, const auto&) { F.Font.Style = FontStylesOf(P); }},
    {"OldCreateOrder",
     [](TCustomForm& F, const auto& P, const auto&) { F.OldCreateOrder = BooleanOf(P); }},
    {"WindowState",
     [](TCustomForm& F, const auto& P, const auto&) {
         F.WindowState = EnumOf(P, std::array<std::pair<std::string_view, TWindowState>, 3>{
                                       {{"wsNormal", wsNormal},
                                        {"wsMinimized", wsMinimized},
                                        {"wsMaximized", wsMaximized}}});
     }},
    {"PixelsPerInch",
     [](TCustomForm& F, const auto& P, const auto&) { F.PixelsPerInch = IntegerOf(P); }},
    {"TextHeight", [](TCustomForm& F, const auto& P, const auto&) { F.TextHeight = IntegerOf(P); }},
    {"OnCreate", [](TCustomForm& F, const auto& P,
                    const auto& H) { F.OnCreate = HandlerOf<TNotifyEvent>(P, H); }},
    {"OnKeyDown", [](TCustomForm& F, const auto& P,
                     const auto& H) { F.OnKeyDown = HandlerOf<TKeyEvent>(P, H); }},
    {"OnMouseDown", [](TCustomForm& F, const auto& P,
                       const auto& H) { F.OnMouseDown = HandlerOf<TMouseEvent>(P, H); }},
    {"OnMouseMove", [](TCustomForm& F, const auto& P,
                       const auto& H) { F.OnMouseMove = HandlerOf<TMouseMoveEvent>(P, H); }},
}};

} // namespace

TCustomForm::TCustomForm(TComponent* Owner) : TComponent(Owner) {}

TCustomForm::~TCustomForm() {
    // The application's map refers to this form, so the entry goes before the form and its window
    // do. Application must still be valid here, which is why its destructor releases the forms
    // before it restores the previous pointer.
    if (FWindow) {
        Application->Windows().Remove(FWindow->Id());
    }
}

// Properties are applied in the order of the description, straight onto the form, so an error part
// way leaves the earlier ones set.
void TCustomForm::ReadDescription(std::string_view Name, const THandlerLookup& Handlers) {
    const std::optional<TResourceData> Text = FindResource(Name);
    if (!Text) {
        throw EDescriptionError(0, "no stored description named '" + std::string(Name) + "'");
    }
    const TFormDescription Description = ParseFormDescription(
        std::string_view(reinterpret_cast<const char*>(Text->data()), Text->size()));
    for (const TDescriptionProperty& Property : Description.Properties) {
        const auto Setting = std::find_if(Settings.begin(), Settings.end(), [&](const TSetting& S) {
            return S.Name == Property.Name;
        });
        if (Setting == Settings.end()) {
            throw EDescriptionError(Property.Line, "a form has no setting '" + Property.Name + "'");
        }
        Setting->Apply(*this, Property, Handlers);
    }
    // Tested after the loop, so that OnCreate and the settings its handler may read are in place
    // wherever they stand in the description. Called from a form's constructor, this raises
    // OnCreate before the window exists, and Window() is still null in the handler.
    if (OldCreateOrder) {
        DoCreate();
    }
}

// The main form's window stands for the application, so the desktop shows the application's title
// for it; another form's window shows its caption.
TWindowSettings TCustomForm::WindowSettings() const {
    // AddForm records the main form before it calls AfterConstruction, so this comparison already
    // holds for the first form. The client size becomes right and bottom edges: Left 100, Top 50
    // and 320 by 240 give 100, 50, 420, 290. Without an icon resource the icon data is an empty
    // span.
    return {Application->MainForm() == this ? Application->Title() : Caption,
            BorderStyle,
            WindowState,
            Color,
            {Left, Top, Left + ClientWidth, Top + ClientHeight},
            PixelsPerInch,
            FindResource("MAINICON").value_or(TResourceData())};
}

// The order matters: the canvas needs the window's paint device, and OnCreate comes last so that
// its handler can draw and the form can be found by its window's id. An EPlatformError from making
// the window passes to AddForm, which ends the program.
void TCustomForm::AfterConstruction() {
    FWindow = Application->WindowSystem().CreateWindow(WindowSettings());
    Canvas.Attach(FWindow->PaintDevice());
    Application->Windows().Add(FWindow->Id(), *this);
    if (!OldCreateOrder) {
        DoCreate();
    }
}

void TCustomForm::DoCreate() {
    if (OnCreate) {
        // Guard shows an exception from the handler in a message box, so the form is kept and its
        // creation goes on.
        Application->Guard(this, [&] { OnCreate(this); });
    }
}

void TCustomForm::Show() {
    if (FWindow) {
        FWindow->Show();
    }
}

void TCustomForm::Close() {
    // For another form this does nothing; it stays until its owner releases it. Terminate only
    // sets a flag: the current handler runs to its end, and the rest of the batch is then skipped.
    if (Application->MainForm() == this) {
        Application->Terminate();
    }
}

void TCustomForm::MouseMove(TShiftState Shift, int X, int Y) {
    // An event without a handler is an empty std::function, and calling that would throw.
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TCustomForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TCustomForm::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
    // Key is read again after the handler, which received it by reference and may have changed it.
    // An exception from the handler skips this step, so Alt+F4 does not close the form then.
    if (Key == VK_F4 && Shift.Contains(ssAlt)) {
        Close();
    }
}
