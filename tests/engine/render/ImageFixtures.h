// Image tests: a disc folder of their own and the settings they change; the
// image files themselves are built by support/ImageFiles.
#pragma once

#include "support/DiscRoot.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

// Puts the image switches of the global settings back as they were.
struct SettingsGuard
{
    bool archived, ps2, xbox, wii, low;
    SettingsGuard();
    ~SettingsGuard();
};

class ImageDiscTest : public ::testing::Test
{
protected:
    RestoreDiscRoot restoreRoot;
    void SetUp() override;
    void TearDown() override;
    // Writes a file below the disc's media folder.
    void put(const std::string& path, const Bytes& bytes);
    std::string root;
    SettingsGuard settings;
};
