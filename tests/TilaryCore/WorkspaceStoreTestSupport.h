#pragma once
// A scratch folder per test and small file helpers for the state store tests.

#include "support/TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

namespace tilary::testing {

using testsupport::TempFolder;

inline std::string readText(const std::filesystem::path& file) { return testsupport::readFile(file); }
inline void writeText(const std::filesystem::path& file, const std::string& text) { testsupport::writeFile(file, text); }

// Names in the folder, sorted.
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tilary::testing
