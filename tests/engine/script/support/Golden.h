// Golden text kept beside the tests under tests/engine/script/support/data;
// ENGINE_UPDATE_GOLDEN=1 writes the actual text there first.
#pragma once

#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string goldenText(const char* name, const std::string& actual)
{
    const std::string path = sourceDir() + "/tests/engine/script/support/data/" + name;
    if (std::getenv("ENGINE_UPDATE_GOLDEN"))
        writeTestFile(path, actual);
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
