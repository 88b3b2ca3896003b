#pragma once
// Wine's own path translation (kernel32's wine_get_unix_file_name and
// wine_get_dos_file_name): drive paths to Linux paths and back. On a real
// Windows the functions are absent and nothing is translated.
#include "cadhost/comstandin/PathTranslation.h"

namespace winepaths {

std::optional<std::string> toUnix(const std::string& drivePath);
std::optional<std::string> toDos(const std::string& unixPath);

}  // namespace winepaths
