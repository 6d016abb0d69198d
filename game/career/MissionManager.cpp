/*
 * Holds the mission table in memory and mirrors it as a fixed block of bytes in theGame's
 * persistent buffer. begin reads the buffer and loads the pictures, the script methods change the
 * table, and end or a new result writes it back. The methods that read or change single missions
 * first compare the game generation and read the buffer again if another game has come into play.
 * Damaged or absent data turns into default records, so the table always has every mission at its
 * own index.
 */
#include "game/career/MissionManager.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "platform/os/ByteOrder.h"

#include <cstring>

E_TYPE_IMPL(eMissionManager, Gadget, 0xc140b54, TYPE_CLASS, eMissionManager::handler, nullptr, 0)

const char* const eMissionManager::BUFFER_NAME = "missions";

// The game's one mission table; lives from start-up to exit.
eMissionManager theMissionManager;

namespace
{
// The order fixes the slots: the icons follow the sixteen pictures, so slot 16 is the first entry
// here and slot 19 the last.
const char* const kIcons[4] = {"ui\\backpack\\championship.tga", "ui\\backpack\\crosscountry.tga",
                               "ui\\backpack\\dressage.tga", "ui\\backpack\\jumping.tga"};

// A picture is read when its file (or its archived form) is on the disc; a
// disc without it leaves the slot empty rather than stopping the game.
bool pictureOnDisc(const eString& name)
{
    if (eFS::fileExists(name.c_str()))
        return true;
    // The archived form has the same name with the last four characters replaced, so "a.tga" is
    // looked for as "a.ebt". The length test ensures that something is left in front of the
    // extension.
    const int n = name.length();
    return n > 4 && eFS::fileExists((name.left(n - 4) + ".ebt").c_str());
}
} // namespace

eMissionManager::eMissionManager()
{
    setName("theMissionManager");
    // Gives each record its index as id at once, so the table is well formed even before begin has
    // read a buffer.
    for (int k = 0; k < NUM_MISSIONS; ++k)
        missions[k] = defaultMission(k);
}

eMissionManager::~eMissionManager() = default;

int eMissionManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eMissionManager::setUpMission>(e, "setUpMission", t);
        enumMethod<&eMissionManager::unlockMission>(e, "unlockMission", t);
        enumMethod<&eMissionManager::reset>(e, "reset", t);
        enumMethod<&eMissionManager::setMissionResult>(e, "setMissionResult", t);
        enumMethod<&eMissionManager::getMissionResult>(e, "getMissionResult", t);
    }
    return Gadget::handler(self, msg);
}

// --- The save buffer ----------------------------------------------------------------

eMissionManager::MissionData eMissionManager::defaultMission(int index)
{
    MissionData m;
    m.id = index;
    return m;
}

// Each record takes 20 bytes: id at 0, type at 4, the unlocked byte at 8, three zero bytes, result
// at 12 and reserved at 16. Record 2 thus starts at byte 40. out must have room for BUFFER_SIZE
// bytes.
void eMissionManager::writeMissions(const MissionData (&in)[NUM_MISSIONS], unsigned char* out)
{
    for (int k = 0; k < NUM_MISSIONS; ++k)
    {
        unsigned char* p = out + RECORD_SIZE * k;
        const MissionData& m = in[k];
        putBE32(p, uint32_t(m.id));
        putBE32(p + 4, uint32_t(m.type));
        p[8] = m.unlocked ? 1 : 0;
        // store passes an uninitialised array, so without this the gap would carry stray stack
        // bytes into the buffer.
        p[9] = p[10] = p[11] = 0;
        putBE32(p + 12, uint32_t(m.result));
        putBEFloat(p + 16, m.reserved);
    }
}

int eMissionManager::readMissions(const unsigned char* in, MissionData (&out)[NUM_MISSIONS])
{
    // One warning for the buffer, naming the first damaged record.
    int damaged = 0;
    eString first;
    for (int k = 0; k < NUM_MISSIONS; ++k)
    {
        const unsigned char* p = in + RECORD_SIZE * k;
        MissionData m;
        m.id = int(getBE32(p));
        m.type = int(getBE32(p + 4));
        m.unlocked = p[8] == 1;
        m.result = int(getBE32(p + 12));
        m.reserved = getBEFloat(p + 16);
        // The id doubles as a check that the record sits in its place: record 5 holding id 7 is
        // replaced by the default with id 5. result and reserved are taken as they are.
        if (m.id != k || m.type < 0 || p[8] > 1)
        {
            if (!damaged)
                first.printf("record %d: id %d, type %d, unlocked %d", k, m.id, m.type, int(p[8]));
            m = defaultMission(k);
            ++damaged;
        }
        out[k] = m;
    }
    if (damaged)
        warningf("WARNING: buffer \"%s\": %d of %d records are damaged (the first, %s); they read as their "
                 "defaults.\n",
                 BUFFER_NAME, damaged, int(NUM_MISSIONS), first.c_str());
    return damaged;
}

void eMissionManager::store() const
{
    unsigned char bytes[BUFFER_SIZE];
    writeMissions(missions, bytes);
    theGame.setPersistentBuffer(BUFFER_NAME, bytes, BUFFER_SIZE);
}

void eMissionManager::fetch()
{
    // Marks which game the table belongs to; without it followTheGame would fetch on each call and
    // discard changes not yet stored.
    generation = theGame.getGameGeneration();
    unsigned char bytes[BUFFER_SIZE];
    // A nonzero answer is taken to mean that there is no usable buffer. The defaults are then
    // stored at once, so the game has one from here on.
    if (theGame.getPersistentBuffer(BUFFER_NAME, bytes, BUFFER_SIZE))
    {
        for (int k = 0; k < NUM_MISSIONS; ++k)
            missions[k] = defaultMission(k);
        store();
        return;
    }
    // What was damaged is stored back as it now reads, so that it is said
    // once.
    if (readMissions(bytes, missions))
        store();
}

// Set-ups and unlocks made since the last store are lost, as the stored bytes replace the whole
// table.
void eMissionManager::reset()
{
    fetch();
}

// Must run before a method touches missions, otherwise a change would land in the old game's table
// and vanish with the next fetch.
void eMissionManager::followTheGame()
{
    if (generation != theGame.getGameGeneration())
        fetch();
}

// --- Lifecycle -------------------------------------------------------------------------

eString eMissionManager::bitmapFileName(int slot)
{
    // The name stays empty for a slot outside the range. Slot 17 gives kIcons[1].
    eString name;
    if (slot >= 0 && slot < NUM_PICTURES)
        name.printf("ui\\missionSelect\\pictures\\%d.tga", slot);
    else if (slot >= NUM_PICTURES && slot < NUM_BITMAPS)
        name = kIcons[slot - NUM_PICTURES];
    return name;
}

void eMissionManager::loadBitmaps()
{
    for (int slot = 0; slot < NUM_BITMAPS; ++slot)
    {
        const eString name = bitmapFileName(slot);
        // The name is kept even when the picture is absent, so getBitmapByName has to test the
        // bitmap pointer too.
        bitmapNames[slot] = name;
        if (!pictureOnDisc(name))
        {
            warningf("WARNING: eMissionManager: picture '%s' is not on the disc.\n", name.c_str());
            bitmaps[slot] = nullptr;
            continue;
        }
        bitmaps[slot] = theFactory_getBitmap(name).get();
    }
}

void eMissionManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    fetch();
    loadBitmaps();
}

void eMissionManager::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    // A table of a game a load or a new game replaced is not stored over it.
    if (generation == theGame.getGameGeneration())
        store();
}

// --- The table ----------------------------------------------------------------------------

bool eMissionManager::checkIndex(const char* what, int index) const
{
    if (index >= 0 && index < NUM_MISSIONS)
        return true;
    warningf("WARNING: eMissionManager::%s: mission %d is outside 0..%d; ignored.\n", what, index,
             NUM_MISSIONS - 1);
    return false;
}

// Type 0 means not set up, so a second call with another type changes nothing. The new type stays
// in memory until the next store.
void eMissionManager::setUpMission(int index, int type)
{
    followTheGame();
    if (checkIndex("setUpMission", index) && missions[index].type == 0)
        missions[index].type = type;
}

void eMissionManager::unlockMission(int index)
{
    followTheGame();
    if (checkIndex("unlockMission", index))
        missions[index].unlocked = true;
}

void eMissionManager::setMissionResult(int index, int result)
{
    followTheGame();
    if (!checkIndex("setMissionResult", index))
        return;
    missions[index].result = result;
    // Writes the whole table, so set-ups and unlocks still waiting in memory are stored along with
    // the result.
    store();
}

int eMissionManager::getMissionResult(int index)
{
    followTheGame();
    // 0 stands both for a mission without a result and for an index outside the table.
    return checkIndex("getMissionResult", index) ? missions[index].result : 0;
}

eMissionManager::MissionData eMissionManager::getMissionData(int index)
{
    followTheGame();
    // The blank record has id 0, the same id as the first mission, so a caller cannot detect a bad
    // index by the id.
    if (!checkIndex("getMissionData", index))
        return MissionData();
    return missions[index];
}

eBitmap* eMissionManager::getBitmapByName(const eString& name) const
{
    for (int slot = 0; slot < NUM_BITMAPS; ++slot)
    {
        const eString& n = bitmapNames[slot];
        if (bitmaps[slot] && n.length() == name.length() && std::strcmp(n.c_str(), name.c_str()) == 0)
            return bitmaps[slot];
    }
    return nullptr;
}
