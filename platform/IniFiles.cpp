#include "platform/IniFiles.h"

std::string TIniFile::ReadString(std::string_view, std::string_view,
                                 std::string_view Default) const {
    return std::string(Default);
}
