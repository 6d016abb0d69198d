/*
 * Copies each regular ".def" file at any depth below the source's "scripts" folder, keeping its
 * path relative to the source root.
 */
#include "assets/ScriptFiles.h"

#include "shared/DiscWriter.h"

#include <filesystem>

namespace fs = std::filesystem;

void buildScriptFiles(eDiscWriter& disc)
{
    const fs::path root = disc.sourcePath("");
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(disc.sourcePath("scripts")))
        if (e.is_regular_file() && e.path().extension() == ".def")
            disc.copy(fs::relative(e.path(), root));
}
