/*
 * Copies the two menu scripts byte for byte from the source tree to the disc through the caller's
 * write function.
 */
#include "Menus.h"

#include "core/Log.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

void buildMenuScripts(eWriteDiscFn writeDisc, const fs::path& source)
{
    for (const char* relative : {"ui/menu/_scripts/Menu.def", "ui/menu/_scripts/Popup.def"})
    {
        std::ifstream in(source / relative, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Iterators on the stream's buffer leave the stream's state alone, so this test sees a
        // failed open and not the end of the file.
        if (!in)
            errorf("demo_builder: cannot read '%s'.", (source / relative).c_str());
        // The file system asks for lower-case names.
        std::string name = relative;
        for (char& c : name)
            c = char(std::tolower((unsigned char)c));
        writeDisc(name, text.data(), text.size());
    }
}
