#pragma once

#include <string>
#include <string_view>

#include "platform/Component.h"

// Reads settings from an INI file: [Section] lines, each followed by Ident=Value lines. The file
// is read when asked, never written; a missing file is no error and gives the defaults.
class TIniFile : public TObject {
public:
    explicit TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

    const std::string& FileName() const { return FFileName; }

    // The value of Ident in Section, or Default where the file, the section or the key is missing.
    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const;

private:
    std::string FFileName;
};
