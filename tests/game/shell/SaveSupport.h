// Shared by the save tests: output capture, a level list of n levels, a save
// folder of the test's own with a fresh save device, and the bytes of a
// file in it.
#pragma once

#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "platform/save/save.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// What fn printed on stdout and stderr together.
template <class F>
std::string printedBy(F fn)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

inline eRef<eLevelList> levelList(int n)
{
    eRef<eLevelList> list(new eLevelList());
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "level" + std::to_string(i) + "\n";
    list->parseText("levels.ini", text.c_str(), unsigned(text.size()), "level");
    list->newGame();
    return list;
}

inline std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test has its own save folder and device, installed as theMC.
class SaveFolder : public testing::Test
{
protected:
    std::string savedRoot = saveGetRoot();
    std::string folder;
    eRef<eMemoryCard> savedMC = theMC;
    eRef<eMemoryCardWII> device;

    void SetUp() override
    {
        folder = makeTempDir("saves");
        saveSetRoot(folder.c_str());
        freshDevice();
    }
    void TearDown() override
    {
        saveClearFaults();
        saveSetRoot(savedRoot.c_str());
        theMC = savedMC;
    }
    // A device as a new run would start it.
    void freshDevice()
    {
        device = new eMemoryCardWII();
        theMC = device.get();
        printedBy([&] { device->init(); });
    }
    std::string path(const char* name) const { return folder + "/" + name; }
    // Names in the folder that a cut write left behind.
    std::vector<std::string> tempFiles() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (saveIsTempName(e.path().filename().c_str()))
                out.push_back(e.path().filename().string());
        return out;
    }
};
