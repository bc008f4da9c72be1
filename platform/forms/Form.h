#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Events.h"
#include "platform/windowing/WindowSystem.h"

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;

// A form's font. The form keeps it with its settings, although this platform draws no text
// with it.
struct TFont {
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Height = -12;
    std::string Name = "Sans";
    std::uint8_t Style = 0; // one bit per TFontStyle
};

// Any of the form's events, with the handler bound to its form.
using TEventHandler = std::variant<TNotifyEvent, TMouseMoveEvent, TMouseEvent, TKeyEvent>;
// Finds the handler a stored description names.
using THandlerLookup = std::function<std::optional<TEventHandler>(std::string_view Name)>;

class TCustomForm : public TComponent {
public:
    explicit TCustomForm(TComponent* Owner);
    ~TCustomForm() override;

    // These settings are read once, when the window is made.
    int Left = 0;
    int Top = 0;
    int ClientWidth = 320;
    int ClientHeight = 240;
    TFormBorderStyle BorderStyle = bsSizeable;
    std::string Caption;
    TColor Color = clBtnFace;
    TFont Font;
    bool OldCreateOrder = false;
    TWindowState WindowState = wsNormal;
    int PixelsPerInch = 96;
    int TextHeight = 13;

    TNotifyEvent OnCreate;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TKeyEvent OnKeyDown;

    // Drawing goes straight onto the window and stays until that part is repainted.
    TControlCanvas Canvas;

    void Show();
    // Closing the main form ends the application.
    void Close();

    // What the window system reports, raised as the form's events.
    void MouseMove(TShiftState Shift, int X, int Y);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Default processing follows the handler: Alt+F4 closes the form unless the handler set
    // Key to 0.
    void KeyDown(Word& Key, TShiftState Shift);

    // The form's window, once it has one.
    TNativeWindow* Window() const { return FWindow.get(); }

    // Makes the (hidden) window and raises OnCreate; the application calls it once the form is
    // fully constructed.
    void AfterConstruction();

protected:
    // Applies the stored description built into the program as the resource Name. Throws
    // EDescriptionError where there is none, for a setting this form does not have, a value of
    // the wrong kind, or a handler name that Handlers does not know.
    void ReadDescription(std::string_view Name, const THandlerLookup& Handlers);

private:
    void DoCreate();
    TWindowSettings WindowSettings() const;

    std::unique_ptr<TNativeWindow> FWindow;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// The handlers a form class offers to its stored description, by name.
template <class Form> class THandlerTable {
public:
    using TMethod =
        std::variant<void (Form::*)(TObject*), void (Form::*)(TObject*, TShiftState, int, int),
                     void (Form::*)(TObject*, TMouseButton, TShiftState, int, int),
                     void (Form::*)(TObject*, Word&, TShiftState)>;

    THandlerTable(std::initializer_list<std::pair<std::string_view, TMethod>> Entries)
        : FEntries(Entries) {}

    THandlerLookup For(Form* Self) const {
        return [this, Self](std::string_view Name) -> std::optional<TEventHandler> {
            for (const auto& [EntryName, Method] : FEntries) {
                if (EntryName == Name) {
                    return std::visit([Self](auto Each) { return Bind(Self, Each); }, Method);
                }
            }
            return std::nullopt;
        };
    }

private:
    template <class... Args> static TEventHandler Bind(Form* Self, void (Form::*Method)(Args...)) {
        return TEventHandler(std::in_place_type<std::function<void(Args...)>>,
                             [Self, Method](Args... Arguments) { (Self->*Method)(Arguments...); });
    }

    std::vector<std::pair<std::string_view, TMethod>> FEntries;
};
