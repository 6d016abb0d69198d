// A disc folder of its own for each file-system test, and helpers that put
// files on it.
#pragma once

#include "engine/core/FS.h"
#include "engine/core/GroupStreamWriter.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <string>

class DiscTest : public ::testing::Test
{
protected:
    RestoreDiscRoot restoreRoot;
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the disc folder (path relative to it).
    void put(const std::string& path, const eByteBuffer& bytes);
    void put(const std::string& path, const std::string& text);

    std::string root;
};

// Deterministic bytes for file contents.
eByteBuffer patternBytes(size_t n, uint32_t seed);
std::string asString(const void* p, size_t n);
