#pragma once
// Shared by the localization, language and user-defaults tests: a temporary folder that removes
// itself, and a way to read and write small files in it.

#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kel::l10n_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

} // namespace kel::l10n_test
