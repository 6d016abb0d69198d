// theGame's persistent values and their place in the save data: the pools of
// persistent floats and bools with their defaults, commitable floats, named
// buffers, the game-progress record, play time and profile name, the
// progress side of a new game, and serialize, which moves all of it and the
// level records, the stores and the language variables through a save
// image field by field.
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/lang.h"
#include "game/shell/LevelList.h"
#include "platform/os/ByteOrder.h"

#include <cstring>

namespace
{
constexpr int kBoolCount = eLevelList::NUM_PERSISTENT_FLOATS;

// The layout of the data area with K item kinds and L level records.
constexpr int kHeadBytes = 4 + 4 + 4 + 64 + 32 + 4; // items 1 to 6
constexpr int kPoolBytes = 1024 + 32 + 1024;         // floats, bools, commitable floats
constexpr int kStoreBytes = 4 + 2 + 4 * eSaveDataStore::MAX_CELLS;
constexpr int kLangBytes = eLangVariablePool::NUM_SLOTS * (eLangVariablePool::KEY_SIZE + 2 * eLangVariablePool::VALUE_SIZE);

long long levelRecordBytes(int kinds)
{
    return 2 + 4LL * kinds + kStoreBytes;
}

long long dataBytes(long long levels, int kinds)
{
    return kHeadBytes + 4 + kPoolBytes + ePersistentBuffers::SERIALIZED_SIZE + 4LL * kinds +
           levels * levelRecordBytes(kinds) + kStoreBytes + kLangBytes;
}

bool indexIn(int i, int count, const char* what)
{
    if ((unsigned int)i < (unsigned int)count)
        return true;
    warningf("WARNING: theGame: %s index %i out of range [0..%i].\n", what, i, count - 1);
    return false;
}

// One store: its layout checksum, cell count and cells; false (with the
// debug message) when a loaded count is impossible.
bool swapStore(eSaveGame& image, eSaveDataStore& store, const char* name)
{
    image.swapU32(store.crc);
    image.swapU16(store.cellCount);
    if (store.cellCount > eSaveDataStore::MAX_CELLS && store.cellCount != eSaveDataStore::ANY_LAYOUT)
    {
        dprintf("%s: too many/too few persistentCells: %i.\n", name, store.cellCount);
        return false;
    }
    for (unsigned int& cell : store.cells)
        image.swapU32(cell);
    return true;
}

bool terminated16(const unsigned char* p, int units)
{
    for (int i = 0; i < units; ++i)
        if (p[2 * i] == 0 && p[2 * i + 1] == 0)
            return true;
    return false;
}
} // namespace

// ---------------------------------------------------------------------------
// Pools

float eLevelList::getPersistentFloat(int i) const
{
    return indexIn(i, NUM_PERSISTENT_FLOATS, "persistent float") ? persistentFloats[i] : 0.0f;
}

void eLevelList::setPersistentFloat(int i, float v)
{
    if (indexIn(i, NUM_PERSISTENT_FLOATS, "persistent float"))
        persistentFloats[i] = v;
}

void eLevelList::setDefaultFloat(int i, float v)
{
    if (indexIn(i, NUM_PERSISTENT_FLOATS, "default float"))
        defaultFloats[i] = v;
}

float eLevelList::getCommitableFloat(int i) const
{
    return indexIn(i, NUM_PERSISTENT_FLOATS, "commitable float") ? commitableFloats[i] : 0.0f;
}

void eLevelList::setCommitableFloat(int i, float v)
{
    if (indexIn(i, NUM_PERSISTENT_FLOATS, "commitable float"))
        commitableFloats[i] = v;
}

float eLevelList::getGameProgressField(int i) const
{
    return indexIn(i, NUM_PROGRESS_FIELDS, "game progress field") ? gameProgress[i] : 0.0f;
}

void eLevelList::setGameProgressField(int i, float v)
{
    if (indexIn(i, NUM_PROGRESS_FIELDS, "game progress field"))
        gameProgress[i] = v;
}

eSaveGame::GameProgress eLevelList::getGameProgress() const
{
    eSaveGame::GameProgress p;
    for (int i = 0; i < NUM_PROGRESS_FIELDS; ++i)
        p.values[i] = gameProgress[i];
    return p;
}

bool eLevelList::getPersistentBool(int i) const
{
    if (!indexIn(i, kBoolCount, "persistent bool"))
        return false;
    return (persistentBools[i / 32] >> (i % 32)) & 1u;
}

void eLevelList::enablePersistentBool(int i)
{
    dprintf("enablePersistentBool: %i\n", i);
    if ((unsigned int)i >= (unsigned int)kBoolCount)
        errorf("theGame.enablePersistentBool( %i ): index out of range [0..%i]", i, kBoolCount - 1);
    persistentBools[i / 32] |= 1u << (i % 32);
}

void eLevelList::disablePersistentBool(int i)
{
    dprintf("disablePersistentBool: %i\n", i);
    if ((unsigned int)i >= (unsigned int)kBoolCount)
        errorf("theGame.disablePersistentBool( %i ): index out of range [0..%i]", i, kBoolCount - 1);
    persistentBools[i / 32] &= ~(1u << (i % 32));
}

void eLevelList::setPersistentBool(int i, bool v)
{
    if ((unsigned int)i >= (unsigned int)kBoolCount)
        errorf("theGame.setPersistentBool( %i, %i ): index out of range [0..%i]", i, v ? 1 : 0, kBoolCount - 1);
    if (v)
        enablePersistentBool(i);
    else
        disablePersistentBool(i);
}

void eLevelList::setDefaultBool(int i)
{
    dprintf("enableDefaultBool: %i\n", i);
    if (indexIn(i, kBoolCount, "default bool"))
        defaultBools[i / 32] |= 1u << (i % 32);
}

void eLevelList::clearPersistentPool()
{
    std::memcpy(persistentFloats, defaultFloats, sizeof persistentFloats);
    std::memcpy(persistentBools, defaultBools, sizeof persistentBools);
}

bool eLevelList::setPersistentBuffer(const char* name, const void* src, unsigned size)
{
    const bool stored = buffers.setBuffer(name, src, size);
    setDirtyFlag();
    return stored;
}

bool eLevelList::getPersistentBuffer(const char* name, void* dst, unsigned size)
{
    return buffers.getBuffer(name, dst, size);
}

int eLevelList::getGameTotalTime() const
{
    // The time comes from the save as written: a damaged one saturates.
    const int minutes = eStoredFloatToInt(gameTotalTime / 60.0f);
    return minutes == 0 ? 1 : minutes;
}

void eLevelList::setProfileName(const eStringW& name)
{
    std::memset(profileName, 0, sizeof profileName);
    for (int i = 0; i < name.length() && i < eSaveGame::PROFILE_NAME_LENGTH; ++i)
        profileName[i] = name.c_str()[i];
}

eStringW eLevelList::getProfileName() const
{
    int n = 0;
    while (n < eSaveGame::PROFILE_NAME_LENGTH && profileName[n])
        ++n;
    eStringW s;
    s.create(profileName, n);
    return s;
}

// ---------------------------------------------------------------------------
// A new game

void eLevelList::resetProgress()
{
    if (eLevelDesc* first = getLevel(0))
        first->_accessible = 1;
    clearCheckPointData();
    clearPersistentPool();
    clearCommitablePool();
    buffers.clear();
    globalStore.clear();
    levelStore.clear();
    std::memset(gameProgress, 0, sizeof gameProgress);
    lastVisitedLevel = currentLevel;
    gameTotalTime = 0.0f;
    theSaveGame.clearPhotos();
    ++gameGeneration;
    setDirtyFlag();
}

void eLevelList::abandonGame()
{
    dprintf("theGame.abandonGame()\n");
    discardSession();
    newGame();
}

// ---------------------------------------------------------------------------
// The save data

int eLevelList::saveDataSize(int levels)
{
    return int(dataBytes(levels, E_MAX_ITEMS_TO_COLLECT));
}

int eLevelList::maxSavedLevels()
{
    return int((eSaveGame::MAX_DATA_SIZE - dataBytes(0, E_MAX_ITEMS_TO_COLLECT)) /
               levelRecordBytes(E_MAX_ITEMS_TO_COLLECT));
}

void eLevelList::checkSaveImageFits() const
{
    const int most = spLevels.count > mpLevels.count ? spLevels.count : mpLevels.count;
    if (most > maxSavedLevels())
        errorf("levels.ini: %i levels: too many levels for the save image (at most %i).", most, maxSavedLevels());
}

bool eLevelList::checkSaveData(const eSaveGame& image, const eArray<eRef<eLevelDesc>>& list, eString& why)
{
    const unsigned char* b = image.bytes();
    const long long begin = image.getPos();
    const long long end = image.getSize();
    auto present = [&](long long at, long long n) { return at >= begin && n >= 0 && at + n <= end; };
    if (!present(begin, kHeadBytes + 4))
    {
        why.printf("no room for the counts (%lli bytes of data)", end - begin);
        return false;
    }
    const int levels = int(getBE32(b + begin));
    const int kinds = int(getBE32(b + begin + kHeadBytes));
    if (levels < 0)
    {
        why.printf("negative level count (%i)", levels);
        return false;
    }
    if (kinds < 0 || kinds > E_MAX_ITEMS_TO_COLLECT)
    {
        why.printf("itemCount (%i) > E_MAX_ITEMS_TO_COLLECT (%i).", kinds, int(E_MAX_ITEMS_TO_COLLECT));
        return false;
    }
    const long long need = dataBytes(levels, kinds);
    if (!present(begin, need) || ((begin + need + 3) & ~3LL) != end)
    {
        why.printf("%lli bytes of data where its counts give %lli", end - begin, need);
        return false;
    }
    long long at = begin + kHeadBytes + 4 + kPoolBytes;
    if (!ePersistentBuffers::checkLoaded(b + at, why))
        return false;
    at += ePersistentBuffers::SERIALIZED_SIZE + 4LL * kinds;
    const int read = levels < list.count ? levels : list.count;
    for (int i = 0; i < levels; ++i, at += levelRecordBytes(kinds))
    {
        const unsigned int cells = getBE16(b + at + 2 + 4 * kinds + 4);
        if (i < read && cells > eSaveDataStore::MAX_CELLS && cells != eSaveDataStore::ANY_LAYOUT)
        {
            why.printf("%s: too many/too few persistentCells: %u.", list[i]->_name.c_str(), cells);
            return false;
        }
    }
    const unsigned int globalCells = getBE16(b + at + 4);
    if (globalCells > eSaveDataStore::MAX_CELLS && globalCells != eSaveDataStore::ANY_LAYOUT)
    {
        why.printf("<globalStore>: too many/too few persistentCells: %u.", globalCells);
        return false;
    }
    at += kStoreBytes;
    for (int i = 0; i < eLangVariablePool::NUM_SLOTS; ++i)
    {
        const unsigned char* key = b + at;
        const unsigned char* value = key + eLangVariablePool::KEY_SIZE;
        if (!std::memchr(key, 0, eLangVariablePool::KEY_SIZE) || !terminated16(value, eLangVariablePool::VALUE_SIZE))
        {
            why.printf("language variable %i is not terminated", i);
            return false;
        }
        at += eLangVariablePool::KEY_SIZE + 2 * eLangVariablePool::VALUE_SIZE;
    }
    return true;
}

int eLevelList::serialize(eSaveGame& image)
{
    const bool loading = image.isLoading();
    eArray<eRef<eLevelDesc>>& list = currentList();
    if (loading)
    {
        eString why;
        if (!checkSaveData(image, list, why))
        {
            warningf("WARNING: invalid savegame: %s\n", why.c_str());
            return 0;
        }
        discardSession();
        ++gameGeneration;
        setProfileName(image.getProfileName());
        // The header's summary is the record itself: a load gives it back.
        const eSaveGame::GameProgress progress = image.getProgress();
        std::memcpy(gameProgress, progress.values, sizeof gameProgress);
    }
    else
    {
        if (list.count > maxSavedLevels())
        {
            warningf("WARNING: theGame.serialize: %i levels do not fit the save image (at most %i).\n", list.count,
                     maxSavedLevels());
            return 0;
        }
        image.setProfileName(getProfileName().c_str());
    }

    int levels = list.count;
    image.swapI32(levels);
    int surplus = 0;
    if (loading && levels > list.count)
    {
        dprintf("WARNING: number of levels changed.\n");
        surplus = levels - list.count;
        levels = list.count;
    }
    image.swapI32(lastVisitedLevel);
    image.swapF32(gameTotalTime);
    image.swap(checkPointVisibility, int(sizeof checkPointVisibility));
    image.swap(checkPointName, int(sizeof checkPointName));
    unsigned int reserved = 0;
    image.swapU32(reserved);
    int kinds = E_MAX_ITEMS_TO_COLLECT;
    image.swapI32(kinds);
    if (kinds < 0 || kinds > E_MAX_ITEMS_TO_COLLECT)
    {
        dprintf("itemCount (%i) > E_MAX_ITEMS_TO_COLLECT (%i).\n", kinds, int(E_MAX_ITEMS_TO_COLLECT));
        return 0;
    }
    for (float& f : persistentFloats)
        image.swapF32(f);
    for (unsigned int& w : persistentBools)
        image.swapU32(w);
    for (float& f : commitableFloats)
        image.swapF32(f);
    buffers.serialize(image);
    for (int k = 0; k < kinds; ++k)
        image.swapI32(numItems[k]);

    for (int i = 0; i < levels; ++i)
    {
        eLevelDesc& level = *list[i];
        image.swapU8(level._accessible);
        image.swapU8(level._finished);
        if (loading)
            level.emptyNumItems();
        for (int k = 0; k < kinds; ++k)
            image.swapI32(level._numItems[k]);
        if (!swapStore(image, level._store, level._name.c_str()))
            return 0;
    }
    // Records of levels the list no longer has are passed over, so that what
    // follows is read from its own place.
    if (surplus)
        image.skip(surplus * levelRecordBytes(kinds));
    if (!swapStore(image, globalStore, "<globalStore>"))
        return 0;

    for (eLangVariablePool::Pair& pair : theLang.variables.slots)
    {
        image.swap(pair.key, eLangVariablePool::KEY_SIZE);
        image.swapChars16(pair.value, eLangVariablePool::VALUE_SIZE);
    }
    return 1;
}
