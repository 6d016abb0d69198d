/*
 * Keeps the tables of an actor class and runs the session of an actor of that class. Strings live
 * in one static pool, so fields and property keys carry positions instead of text, and a hash
 * index beside the pool answers findString. A derived script copies its base's tables and points
 * back through superScript, which the kind tests, the inheritance path and the xml owner search
 * follow. For an actor, begin makes the signal counters and links handlers to producers, launch
 * enters the states and applies the configuration, and end takes the links away.
 */
#include "engine/script/classes/Script.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/ScriptDumper.h"
#include "engine/core/Gadget.h"
#include "engine/app/Crc.h"
#include "engine/core/FS.h"
#include "engine/scene/MPGame.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/script/classes/NotifyComponentsAction.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/ScriptConfig.h"

#include <cstring>
#include <string>
#include <vector>

E_TYPE_IMPL(Script, State, 0x5082120, TYPE_CLASS, nullptr, nullptr, 0)

eArray<eString> Script::_stringPool;
int Script::_InstanceCount = 0;

// These strings are added on every construction, but addString finds them after the first time, so
// the pool does not grow. Registering itself before any other state gives the root index 0, which
// findField tests for.
Script::Script() : gadgetCount(0), cellCount(0)
{
    ++_InstanceCount;
    addString("");
    addString("disable");
    addString("enable");
    registerState(this);
}

// The copied tables keep their order, so field positions, first cells, function slots and signal
// indices of the base stay valid here and additions go behind them. scriptConfig is not copied and
// starts null.
Script::Script(Script& source, eCloner& cloner)
    : State(source, cloner), gadgetCount(source.gadgetCount), fields(source.fields), initialCells(source.initialCells),
      cellCount(source.cellCount), signalHandlers(source.signalHandlers), signalSources(source.signalSources),
      sourceName(source.sourceName), superScript(&source), functions(source.functions),
      modelNodeRefs(source.modelNodeRefs)
{
    ++_InstanceCount;
    for (int i = 0; i < source.states.length(); ++i)
    {
        // A state the cloner copied is replaced by its copy; any other stays shared with the base.
        // Either way it keeps its position in the list.
        State* copy = static_cast<State*>(cloner.findInstance(source.states[i]));
        states.add(copy ? copy : source.states[i]);
    }
}

Script::~Script()
{
    --_InstanceCount;
}

eObject* Script::clone(eCloner& cloner)
{
    return new Script(*this, cloner);
}

namespace
{
// An index of the string pool: open addressing over pool positions (+1, 0 is
// a free slot), so the table holds no string of its own and every candidate
// is compared with the pool itself. It covers the first `covered` entries of
// the pool storage at `items`; a pool whose storage moved under it or that
// shrank (code that assigns or trims the pool directly) is indexed afresh,
// and entries appended directly are indexed on the next lookup.
struct PoolIndexState
{
    std::vector<int> slots;
    const eString* items = nullptr;
    int covered = 0;
};
PoolIndexState g_poolIndex;

// Mixes the bytes in by xor and multiply, then folds high bits down, because the callers' mask
// keeps only the low bits of the result.
size_t hashChars(const char* p, int n)
{
    size_t h = 1469598103934665603ull;
    for (int i = 0; i < n; ++i)
        h = (h ^ (unsigned char)p[i]) * 1099511628211ull;
    return h ^ (h >> 29);
}

bool sameString(const eString& a, const char* p, int n)
{
    return a.length() == n && std::memcmp(a.c_str(), p, size_t(n)) == 0;
}

// The position of (p, n) in the pool by the index, or -1.
int probe(const eArray<eString>& pool, const char* p, int n)
{
    PoolIndexState& x = g_poolIndex;
    if (x.slots.empty())
        return -1;
    // The size is 64 or a doubling of it, so a power of two: the mask replaces a modulo and wraps
    // the step past the last slot to 0. The loop ends because catchUp leaves at least half of the
    // slots free.
    size_t mask = x.slots.size() - 1;
    for (size_t at = hashChars(p, n) & mask;; at = (at + 1) & mask)
    {
        int k = x.slots[at];
        if (!k)
            return -1;
        if (sameString(pool[k - 1], p, n))
            return k - 1;
    }
}

void insert(const eArray<eString>& pool, int i)
{
    PoolIndexState& x = g_poolIndex;
    size_t mask = x.slots.size() - 1;
    const eString& s = pool[i];
    for (size_t at = hashChars(s.c_str(), s.length()) & mask;; at = (at + 1) & mask)
    {
        int k = x.slots[at];
        if (!k)
        {
            x.slots[at] = i + 1;
            return;
        }
        if (sameString(pool[k - 1], s.c_str(), s.length()))
            return; // the first of equal strings stays the one found
    }
}

// Brings the index up to date with the pool.
void catchUp(const eArray<eString>& pool)
{
    PoolIndexState& x = g_poolIndex;
    if (x.items != pool.items || pool.length() < x.covered)
    {
        x.slots.clear();
        x.covered = 0;
        x.items = pool.items;
    }
    if (x.covered == pool.length())
        return;
    // At most half full: the table doubles as the pool grows.
    size_t want = 64;
    // With 32 strings 64 slots are enough; with 33 the loop goes on to 128.
    while (want < 2 * size_t(pool.length()))
        want *= 2;
    if (x.slots.size() < want)
    {
        // Another size means another mask and so other home slots, which is why the strings are
        // inserted again from position 0.
        x.slots.assign(want, 0);
        x.covered = 0;
    }
    for (; x.covered < pool.length(); ++x.covered)
        insert(pool, x.covered);
}
// The pool's own growth or trim moved its storage: the positions the index
// holds are still right.
void storageMoved(const eString* before, const eString* now)
{
    // An index built on other storage than the old one keeps its pointer, so the next catchUp sees
    // the difference and rebuilds it.
    if (g_poolIndex.items == before)
        g_poolIndex.items = now;
}
} // namespace

int Script::findString(const eString& s)
{
    catchUp(_stringPool);
    return probe(_stringPool, s.c_str(), s.length());
}

int Script::addString(const eString& s)
{
    // The lookup runs catchUp, so the index stands on the current storage when storageMoved
    // compares it below. The new string itself is indexed at the next lookup.
    int i = findString(s);
    if (i >= 0)
        return i;
    // Bytecode names a string by a compact index and properties keep it in a
    // short: a pool past 32,768 strings would wrap to another name.
    if (_stringPool.length() > 32767)
        errorf("Script::addString: too many strings (max 32768), adding \"%s\".", s.c_str());
    const eString* before = _stringPool.items;
    i = _stringPool.add(s);
    storageMoved(before, _stringPool.items);
    return i;
}

void Script::trimStringPool()
{
    const eString* before = _stringPool.items;
    _stringPool.resize(_stringPool.length());
    storageMoved(before, _stringPool.items);
}

void Script::registerState(State* s)
{
    s->index = short(states.length());
    states.add(s);
}

int Script::fieldWidth(const FieldDesc& f) const
{
    int w = f.type ? extTypeWidth(f.type) : 1;
    return w ? w : 1;
}

int Script::addField(const char* fieldName, ExtType* type, unsigned short mods, unsigned short stateIndex)
{
    // firstCell is the cell count before the field's own cells go in: with cellCount 5 and a type
    // of width 3 the field gets cells 5 to 7 and cellCount becomes 8. The zeros added keep
    // initialCells and cellCount in step.
    FieldDesc f{addString(fieldName), cellCount, mods, stateIndex, type};
    int w = fieldWidth(f);
    for (int i = 0; i < w; ++i)
        initialCells.add(0);
    cellCount += w;
    return fields.add(f);
}

int Script::findField(const char* fieldName) const
{
    for (int i = 0; i < fields.length(); ++i)
        if (fields[i].stateIndex == 0 && _stringPool[fields[i].name] == fieldName)
            return i;
    return -1;
}

int Script::findField(const char* fieldName, int length) const
{
    for (int i = 0; i < fields.length(); ++i)
    {
        const eString& n = _stringPool[fields[i].name];
        if (fields[i].stateIndex == 0 && n.length() == length && std::memcmp(n.c_str(), fieldName, size_t(length)) == 0)
            return i;
    }
    return -1;
}

eString Script::getFullInheritancePath() const
{
    return getFullInheritancePath(this);
}

eString Script::getFullInheritancePath(const Script* s)
{
    if (!s)
        return "<none>";
    eString path = s->name;
    for (const Script* t = s->superScript; t; t = t->superScript)
        path = path + " extends " + t->name;
    return path;
}

bool Script::hasAnyPersistentFields() const
{
    for (const FieldDesc& f : fields)
        if (f.modifiers & FIELD_PERSISTENT)
            return true;
    return false;
}

// A persistent field feeds its type code, or 0 without a type, and then its name; its cells and
// values do not count. Renaming or reordering such fields therefore changes the input, while
// adding a field that is not persistent does not. Without persistent fields it returns false and
// leaves crc as the caller set it.
bool Script::computeSaveGameCrc(unsigned int* crc) const
{
    bool any = false;
    for (const FieldDesc& f : fields)
        if (f.modifiers & FIELD_PERSISTENT)
        {
            crcNext(crc, (unsigned int)(f.type ? f.type->_type : 0));
            crcNext(crc, _stringPool[f.name]);
            any = true;
        }
    return any;
}

namespace
{
float noModelChoice()
{
    return 0.0f;
}
} // namespace

float (*Script::_PlayerModelChoice)() = noModelChoice;

namespace
{
const Property* findMisc(const Script* s, const char* key)
{
    for (int i = 0; i < s->properties.length(); ++i)
    {
        const Property* p = s->properties[i];
        if (p->isMisc() && p->getKey(nullptr) == key)
            return p;
    }
    return nullptr;
}
} // namespace

bool Script::getMiscBoolProp(const char* key, bool def) const
{
    const Property* p = findMisc(this, key);
    return p ? p->value != 0 : def;
}

int Script::getMiscIntProp(const char* key, int def) const
{
    const Property* p = findMisc(this, key);
    return p ? int(p->value) : def;
}

float Script::getMiscFloatProp(const char* key, float def) const
{
    const Property* p = findMisc(this, key);
    if (!p)
        return def;
    float f;
    // value holds the bits of the float, so they are copied, not converted: 0x3F800000 reads as
    // 1.0, where a cast would give 1065353216.
    std::memcpy(&f, &p->value, 4);
    return f;
}

const char* Script::getMiscTextProp(const char* key, const char* def) const
{
    const Property* p = findMisc(this, key);
    return p ? p->getStringValue(static_cast<Script*>(nullptr)).c_str() : def;
}

eString Script::getMiscStringProp(const char* key, const eString& def) const
{
    const Property* p = findMisc(this, key);
    return p ? p->getStringValue(static_cast<Script*>(nullptr)) : def;
}

Script* Script::findMiscXmlOwner()
{
    // Each script is asked for its own setting, starting with this one. A script that sets xml to
    // false does not stop the walk; its base is asked next.
    for (Script* s = this; s; s = s->superScript)
        if (s->getMiscBoolProp("xml", false))
            return s;
    return nullptr;
}

eString Script::getActorMeshPath() const
{
    eString mesh = getMiscStringProp("mesh", eString());
    const char* m = mesh.c_str();
    if (mesh.isEmpty() || std::strpbrk(m, "\\/@"))
        return mesh;
    // A bare name goes into the top folder of the source: with source "characters\horse\horse.def"
    // and mesh "horse.x" the result is "characters\horse.x". Without a folder in the source the
    // name stays bare.
    eString src = eFS::standardizeFilePath(sourceName, eFS::LCO_KEEP);
    const char* b = std::strchr(src.c_str(), '\\');
    if (!b)
        return mesh;
    return eString(std::string(src.c_str(), size_t(b - src.c_str()) + 1).c_str()) + mesh;
}

int Script::findModelNodeRef(const eString& n) const
{
    for (int i = 0; i < modelNodeRefs.length(); ++i)
        if (modelNodeRefs[i].name == n)
            return i;
    return -1;
}

eString Script::getActorModel() const
{
    eString model = getMiscStringProp("model", eString());
    if (model == "$(PlayerModel)")
        return _PlayerModelChoice() == 0.0f ? "Boy" : "Girl";
    return model;
}

eString Script::getPvaFileName() const
{
    eString pva = getMiscStringProp("pva", eString());
    if (pva.isEmpty())
        return pva;
    std::string t = pva.c_str();
    size_t at = t.find("$(Asset)");
    // The placeholder is 8 characters long and its first occurrence is replaced. With source
    // "characters\horse\horse.def" it becomes "characters\horse", which generatePvaFileName turns
    // into "characters\#pva\horse".
    if (at != std::string::npos)
        t.replace(at, 8, generateSecondLevelAssetName(sourceName).c_str());
    // A text that starts with '?' after the replacement goes out as it is, without the "#pva"
    // folder or the extension.
    if (!t.empty() && t[0] == '?')
        return eString(t.c_str());
    return addExt(generatePvaFileName(sourceName, eString(t.c_str())), "pva");
}

eString generateSecondLevelAssetName(eString path)
{
    eString std = eFS::standardizeFilePath(path, eFS::LCO_KEEP);
    const char* t = std.c_str();
    const char* first = std::strchr(t, '\\');
    if (!first)
        return eString();
    // Repeated backslashes are skipped so that they do not pass for an empty second component.
    // "a\b\c.def" gives "a\b", while "a\b.def" has no second separator and gives an empty string.
    const char* p = first;
    while (*p == '\\')
        ++p;
    const char* second = std::strchr(p, '\\');
    if (!second)
        return eString();
    return eString(std::string(t, size_t(second - t)).c_str());
}

eString generatePvaFileName(eString source, eString pva)
{
    eString folder, fileName;
    eFS::normalizeFilePath(folder, fileName, source, eFS::LCO_KEEP);
    const char* f = folder.c_str();
    const char* cut = std::strchr(f, '\\');
    eString top = cut ? eString(std::string(f, size_t(cut - f)).c_str()) : eString("characters");
    eString name = fileName;
    eString p = eFS::standardizeFilePath(pva, eFS::LCO_KEEP);
    if (!(p == "auto"))
    {
        const char* t = p.c_str();
        // The cut is at the first backslash, so deeper folders stay in the name: "x\y\z" becomes
        // "x\#pva\y\z". Without a backslash the top folder of the source is kept.
        const char* b = std::strchr(t, '\\');
        if (b)
        {
            top = eString(std::string(t, size_t(b - t)).c_str());
            name = eString(b + 1);
        }
        else
            name = p;
    }
    return top + "\\#pva\\" + name;
}

Fnct* Script::getFunction(int i) const
{
    if (i < 0 || i >= functions.length())
        return nullptr;
    return functions[i];
}

bool Script::isKindOf(const Script* s) const
{
    for (const Script* t = this; t; t = t->superScript)
        if (t == s)
            return true;
    return false;
}

bool Script::isKindOf(const char* n) const
{
    for (const Script* t = this; t; t = t->superScript)
        if (t->name == n)
            return true;
    return false;
}

namespace
{
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

int Script::findSignalSource(const eString& s) const
{
    for (int i = 0; i < signalSources.length(); ++i)
        if (signalSources[i] == s)
            return i;
    return -1;
}

int Script::addSignalSource(const eString& s)
{
    int i = findSignalSource(s);
    return i >= 0 ? i : signalSources.add(s);
}

void Script::linkSignalHandler(int h, ScriptInstance* actor)
{
    SignalHandlerDesc& d = signalHandlers[h];
    SignalCounter& c = actor->signalCounters[h];
    c.count = 0;
    c.threshold = 0;
    const char* text = d.masks.c_str();
    size_t n = std::strlen(text), at = 0;
    for (;;)
    {
        // Stops when nothing but blanks is left, so a trailing comma adds no empty mask and an
        // empty list leaves the threshold at 0.
        size_t rest = at;
        while (rest < n && isBlank(text[rest]))
            ++rest;
        if (rest >= n)
            break;
        size_t comma = at;
        while (comma < n && text[comma] != ',')
            ++comma;
        size_t b = at, e = comma;
        while (b < e && isBlank(text[b]))
            ++b;
        while (e > b && isBlank(text[e - 1]))
            --e;
        eString mask(std::string(text + b, e - b).c_str());
        at = comma < n ? comma + 1 : n;

        int links = 0;
        // The producers: actors of the scene the mask names, as a node path
        // relative to the receiving actor.
        eArray<eNode*> found;
        // An empty mask, as between the commas of "a,,b", is not looked up; found stays empty and
        // it counts as a mask that named no node.
        if (mask.length() > 0)
            NodeRefLinker::multiLink(&found, eScene::current(), actor, "[" + mask + "." + d.name + "] ", mask,
                                     ScriptInstance::actorType());
        for (eNode* n : found)
        {
            ScriptInstance* a = static_cast<ScriptInstance*>(n);
            Script* ps = a->script;
            int i = ps ? ps->findSignalSource(d.name) : -1;
            if (i < 0)
                continue;
            // The casters are made together when the first receiver arrives, one for each signal
            // source of the producer, so that i indexes both lists.
            if (a->signalCasters.isEmpty())
                for (int k = 0; k < ps->signalSources.length(); ++k)
                    a->signalCasters.add(SignalMcaster());
            // A producer named by two masks of the list is entered twice and counts twice, so the
            // threshold matches the number of receiver entries.
            a->signalCasters[i].receivers.add(SignalMcaster::Receiver{actor, h});
            ++links;
        }
        if (links == 0 && NodeRefLinker::_LinkMode == 0)
        {
            if (found.isEmpty())
                warningf("%s: Node(s) '%s' not found (while linking signal '%s').", actor->getName().c_str(),
                         mask.c_str(), d.name.c_str());
            else
                warningf("%s: Signal mask '%s' does NOT produce signal '%s' (%i source(s)).",
                         actor->getName().c_str(), mask.c_str(), d.name.c_str(), found.length());
        }
        // The masks add up: two links from the first and one from the second give a threshold of
        // 3.
        c.threshold = (unsigned short)(c.threshold + links);
        if (comma >= n)
            break;
    }
}

void Script::begin(ScriptInstance* actor)
{
    NotifyComponentsAction notify(actor, NotifyComponentsAction::BEGIN);
    traverse(notify);
    // The counters are made in full before any linking, because linkSignalHandler indexes them by
    // handler and holds a reference to one while it works.
    actor->signalCounters.empty();
    for (int h = 0; h < signalHandlers.length(); ++h)
        actor->signalCounters.add(SignalCounter{0, 0});
    for (int h = 0; h < signalHandlers.length(); ++h)
        linkSignalHandler(h, actor);
    resetPathToRoot(actor);
}

void Script::restart(ScriptInstance* actor)
{
    NotifyComponentsAction notify(actor, NotifyComponentsAction::RESTART);
    traverse(notify);
    resetPathToRoot(actor);
}

void Script::resetPathToRoot(ScriptInstance* actor)
{
    // The whole path is cleared first, so that no state of an earlier path remains behind the root
    // when the count drops to 1.
    for (State*& s : actor->activeStates)
        s = nullptr;
    actor->activeStates[0] = this;
    actor->activeStateCount = 1;
}

void Script::launch(ScriptInstance* actor)
{
    NotifyComponentsAction notify(actor, NotifyComponentsAction::LAUNCH);
    traverse(notify);
    enter(nullptr, actor);
    // The file's values go in after the states are entered, so they replace what entering wrote to
    // the same members.
    if (scriptConfig)
        scriptConfig->updateAllData(actor);
}

int Script::update(ScriptInstance* actor)
{
    // An actor driven by replication runs no state code: only its simulated
    // root gadgets follow the clock.
    // Off a network client every actor runs its own state code: the
    // ownership question (a hook into the net layer) is asked only there.
    if (theMPGame.isMPClient() && !isSimulated() && !actor->isLocalPlayerActor())
    {
        updateStateOnSimulatedGadgets(actor, this);
        return 0;
    }
    return State::update(actor);
}

// The receiver lists are walked from the back, so a cut does not disturb the entries still to be
// looked at; the actor may stand in one list several times. An actor without signal counters has
// no links, and the search is skipped.
void Script::end(ScriptInstance* actor)
{
    NotifyComponentsAction notify(actor, NotifyComponentsAction::END);
    traverse(notify);
    // Producers keep plain pointers to their receivers: an ending actor
    // takes itself off their lists, so no raise reaches it once it is gone.
    if (!actor->signalCounters.isEmpty())
        for (Actor* other : ScriptInstance::theActors)
            for (SignalMcaster& m : ScriptInstance::of(other)->signalCasters)
                for (int i = m.receivers.length() - 1; i >= 0; --i)
                    if (m.receivers[i].actor == actor)
                        m.receivers.cutByIndex(i);
    actor->signalCounters.empty();
    actor->signalCasters.empty();
}

void Script::dump(ScriptInstance*, std::ostream& os, int indent)
{
    ScriptDumper d(this, os);
    d.dumpState(this, indent);
    d.dumpFields(this);
}
