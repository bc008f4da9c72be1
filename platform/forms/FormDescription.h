#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A form's stored description, as text:
//
//   object Form1: TForm1
//     Left = 192
//     Caption = 'Form1'
//     Color = clBtnFace
//     Font.Style = []
//     OnCreate = FormCreate
//   end
//
// Values are whole numbers, quoted strings (a doubled quote stands for one), identifiers
// (colours, enumeration values, True and False, handler names) and sets of identifiers.

class EDescriptionError : public std::runtime_error {
public:
    EDescriptionError(int Line, const std::string& Message);
};

struct TIdentifier {
    std::string Name;
    bool operator==(const TIdentifier&) const = default;
};

using TIdentifierSet = std::vector<std::string>;

using TDescriptionValue = std::variant<long long, std::string, TIdentifier, TIdentifierSet>;

struct TDescriptionProperty {
    std::string Name; // dotted for nested settings: "Font.Height"
    TDescriptionValue Value;
    int Line = 0;
};

struct TFormDescription {
    std::string ObjectName;
    std::string ClassName;
    std::vector<TDescriptionProperty> Properties;
};

// Reads a description; throws EDescriptionError, naming the line, for anything it cannot read.
TFormDescription ParseFormDescription(std::string_view Text);
