// The career's "missions" buffer as a save file brings it: 360 bytes (or
// fewer, zero-filled) stored in the level list and read back by the mission
// manager's reset. Every record reads as its own valid record or its
// default, nothing outside the table changes, a damaged buffer is stored back
// as it reads, and what was read writes back as a table that reads without
// damage.
#include "FuzzSupport.h"

#include "game/career/MissionManager.h"
#include "game/shell/LevelList.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        unsigned char bytes[eMissionManager::BUFFER_SIZE] = {};
        std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
        theGame.buffers.clear();
        theGame.setPersistentBuffer(eMissionManager::BUFFER_NAME, bytes, sizeof bytes);
        static eMissionManager manager;
        manager.reset();
        for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
        {
            const eMissionManager::MissionData m = manager.getMissionData(k);
            if (m.id != k || m.type < 0)
                std::abort();
        }
        // The read leaves a sound buffer as it was and stores a damaged one
        // back as it now reads (so that the damage is reported once).
        unsigned char again[eMissionManager::BUFFER_SIZE];
        eMissionManager::writeMissions(manager.missions, again);
        eMissionManager::MissionData first[eMissionManager::NUM_MISSIONS];
        const bool damaged = eMissionManager::readMissions(bytes, first) != 0;
        unsigned char stored[eMissionManager::BUFFER_SIZE];
        if (theGame.getPersistentBuffer(eMissionManager::BUFFER_NAME, stored, sizeof stored) ||
            std::memcmp(stored, damaged ? again : bytes, sizeof stored) != 0)
            std::abort();
        eMissionManager::MissionData back[eMissionManager::NUM_MISSIONS];
        if (eMissionManager::readMissions(again, back) != 0)
            std::abort();
    });
    return 0;
}
