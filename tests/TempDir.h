#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// A fresh directory for one test, removed with everything in it when the test ends.
class TTempDir {
public:
    TTempDir() {
        std::string Template = testing::TempDir() + "pimzel-XXXXXX";
        if (mkdtemp(Template.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary directory from " << Template;
        }
        FPath = Template;
    }
    ~TTempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

    // Writes Bytes, exactly as given, to the file Name in the directory and returns its path.
    std::filesystem::path Write(const std::filesystem::path& Name, std::string_view Bytes) const {
        const std::filesystem::path File = FPath / Name;
        std::ofstream(File, std::ios::binary)
            .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        return File;
    }

private:
    std::filesystem::path FPath;
};
