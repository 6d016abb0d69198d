/*
 * Keeps five results per level, best first, and writes the whole table out after each new result.
 * Both script entries end in saveRecord, which finds the place, shifts the worse rows down and
 * calls save. That fills the shared theSaveGame through serialize, between beginSave and endSave,
 * and hands it to theMC. The order of the swap calls is the file layout, so a change there makes
 * existing files unreadable.
 */
#include "game/shell/HOF.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "game/shell/SaveGame.h"

E_TYPE_IMPL(eHOF, Gadget, 0x07041114, TYPE_CLASS, eHOF::handler, nullptr, 0)
E_TYPE_IMPL(ePlayerProfile, eRefCounter, 0x07061610, TYPE_CLASS, ePlayerProfile::handler, nullptr, 0)

const char* const eHOF::kKey = "6highscore.DurirIvizIdedur";

// Lives from static initialisation to exit.
eHOF theHOF;

// ---------------------------------------------------------------------------
// ePlayerProfile

ePlayerProfile::ePlayerProfile() = default;
ePlayerProfile::~ePlayerProfile() = default;

int ePlayerProfile::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&ePlayerProfile::getNickA>(e, "getNick", t);
        enumMethod<&ePlayerProfile::setLeftHanded>(e, "setLeftHanded", t);
        enumMethod<&ePlayerProfile::isLeftHanded>(e, "isLeftHanded", t);
    }
    // Falls through to the base handler after listing, so that inherited members are listed too.
    return eRefCounter::_TypeInfo.handler(self, msg);
}

// ---------------------------------------------------------------------------
// eHOF

eHOF::eHOF()
{
    setName("theHOF");
    clear();
}

eHOF::~eHOF() = default;

void eHOF::clear()
{
    for (Level& level : _levels)
    {
        for (Record& r : level.records)
        {
            r = Record();
            // An empty row shows five dashes; the other 15 characters stay zero from the reset
            // above.
            for (int i = 0; i < 5; ++i)
                r.nick[i] = u'-';
        }
        level.mpUnlocked = 0;
    }
}

// Points are kept as float, which is exact for whole numbers up to 16,777,216.
void eHOF::saveRecordPoints(ePlayerProfile* player, int points) { saveRecord(player, HOF_POINTS, float(points), false); }

void eHOF::saveRecordSeconds(ePlayerProfile* player, float seconds) { saveRecord(player, HOF_SECONDS, seconds, true); }

void eHOF::saveRecord(ePlayerProfile* player, eHOFScoreType kind, float value, bool lowerIsBetter)
{
    if (!player)
        return;
    const int level = theGame.getCurrentLevel();
    if (level < 0 || level >= NUM_LEVELS)
        return;
    Record* records = _levels[level].records;
    // The comparison is strict, so a tie does not beat. With times 30, 40, 50, 60, 70 a new 40
    // goes to index 2, 50 and 60 move down, and 70 drops out.
    auto beats = [&](const Record& r) { return lowerIsBetter ? value < r.value : value > r.value; };
    const Record& last = records[NUM_RECORDS - 1];
    // Emptiness is tested before the value, because the 0.0 of an empty row would otherwise count
    // as an unbeatable time.
    if (last.kind != HOF_EMPTY && !beats(last))
        return;
    int p = 0;
    while (p < NUM_RECORDS && records[p].kind != HOF_EMPTY && !beats(records[p]))
        ++p;
    // Runs from the bottom up so that each row is copied before it is overwritten.
    for (int r = NUM_RECORDS - 1; r > p; --r)
        records[r] = records[r - 1];
    Record& record = records[p];
    record.kind = kind;
    record.value = value;
    const eStringW& nick = player->getNick();
    // Longer names are cut at 20 characters. Shorter ones are padded with zeros, which also wipes
    // the name that stood in this row.
    for (int i = 0; i < NICK_LENGTH; ++i)
        record.nick[i] = i < nick.length() ? nick[i] : u'\0';
    _dirty = true;
    save();
}

bool eHOF::unlockIthMPLevel(int level, bool saveNow)
{
    if (level < 0 || level >= NUM_LEVELS)
    {
        warningf("WARNING: theHOF.unlockIthMPLevel: no level %i [0..%i].\n", level, NUM_LEVELS - 1);
        return false;
    }
    if (_levels[level].mpUnlocked)
        return false;
    _levels[level].mpUnlocked = 1;
    // Without saveNow the dirty flag is left alone; the caller learns of the change only from the
    // return value.
    if (saveNow)
    {
        _dirty = true;
        save();
    }
    return true;
}

bool eHOF::isMPLevelUnlocked(int level) const
{
    return level >= 0 && level < NUM_LEVELS && _levels[level].mpUnlocked != 0;
}

void eHOF::serialize(eSaveGame& image)
{
    for (Level& level : _levels)
    {
        for (Record& r : level.records)
        {
            image.swapI32(r.kind);
            image.swapF32(r.value);
            image.swapChars16(r.nick, NICK_LENGTH);
            // Kind, value and name take 4 + 4 + 40 = 48 bytes, leaving 4. A level is 5 * 52 + 1 +
            // 3 = 264 bytes.
            unsigned char tail[RECORD_SIZE - 48] = {}; // a record fills 52 bytes
            image.swap(tail, int(sizeof tail));
        }
        image.swapU8(level.mpUnlocked);
        unsigned char pad[3] = {};
        image.swap(pad, 3);
    }
}

bool eHOF::save()
{
    // The header keeps an empty profile name and a zero progress record.
    theSaveGame.beginSave();
    serialize(theSaveGame);
    theSaveGame.endSave();
    // A missing memory card object counts as a failed write.
    _saveFailed = !(theMC && theMC->saveFile(kKey, u"HighScore", theSaveGame));
    if (_saveFailed)
        warningf("WARNING: theHOF.save: the high-score file was not written.\n");
    return !_saveFailed;
}

int eHOF::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eHOF::saveRecordPoints>(e, "saveRecordPoints", t);
        enumMethod<&eHOF::saveRecordSeconds>(e, "saveRecordSeconds", t);
        enumMethod<&eHOF::isDirty>(e, "isDirty", t);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}
