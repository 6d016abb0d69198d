/*
 * Applies values from XML property files to the gadgets of a loaded level's actors. The load first
 * sorts the actors into stores, one per distinct file, and then reads the files one after another.
 * An actor's script chain decides the file, and actors that arrive at the same file share a store,
 * so it is read once for all of them. Each document's root is checked before its elements are
 * matched to actors and gadgets by name. A missing file is normal, but the first failing document
 * ends the load, and values already written stay in place.
 */
#include "game/shell/LevelProps.h"

#include "engine/core/FS.h"
#include "engine/core/Gadget.h"
#include "engine/core/Log.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/core/XmlDocument.h"
#include "game/shell/Gamelet.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/ScriptConfig.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// The name brings its own leading backslash because it is appended directly to the level path:
// "lv" becomes "lv\levelProps.exlprops".
const char* const LEVEL_PROPS_NAME = "\\levelProps.exlprops";

ePropertyStoreDesc::~ePropertyStoreDesc() = default;

namespace
{
const char* const kEncoding = "windows-1250";

// The store an actor's script chain asks for, and the declaring script.
const char* findPropertyStore(Actor* actor, Script*& declaring)
{
    // The walk goes from the actor's own script towards its base scripts, and the first one that
    // has the property wins. An empty value also ends the walk, so a derived script can switch off
    // a store that its base declares.
    for (Script* s = actor->getScript(); s; s = s->superScript.get())
        if (const char* v = s->getMiscTextProp("propertyStore", nullptr))
        {
            declaring = s;
            return v;
        }
    return nullptr;
}

// An actor name that is safe as part of a file name in the script's folder:
// no separators, no "..", not empty.
bool isSafeNamePart(const eString& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails as well.
    const char* s = name.c_str();
    if (!*s || std::strstr(s, ".."))
        return false;
    for (; *s; ++s)
        if (*s == '/' || *s == '\\' || *s == ':')
            return false;
    return true;
}

bool ieq(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}
} // namespace

eString getStoreNameFromScript(Script* script, const char* ext)
{
    // Scripts whose sourceName starts with '?' are passed over in favour of their base. If none
    // remains the name is empty, and for "class" and "subclass" the actor then gets no store.
    Script* s = script;
    while (s && s->sourceName.c_str()[0] == '?')
        s = s->superScript.get();
    if (!s)
        return eString();
    eString name = ScriptConfig::getScriptConfigName(s);
    // "x.xml": the extension is the text after the last '.'.
    const int dot = name.findLastChar('.');
    eString base = dot >= 0 ? name.mid(0, dot) : name;
    // With the configuration name "door.xml", ext "exaprops" gives "door.exaprops", and an empty
    // or null ext gives "door" without a dot.
    if (ext && *ext)
        return base + "." + ext;
    return base;
}

// Names are compared exactly and empty slots are skipped. If two gadgets share a name, the first
// one is returned.
Gadget* findGadgetInActorByName(Actor* actor, eString name)
{
    if (!actor)
        return nullptr;
    for (int i = 0; i < actor->gadgets.count; ++i)
    {
        Gadget* g = actor->gadgets[i].get();
        if (g && g->getName() == name)
            return g;
    }
    return nullptr;
}

bool loadIntoGadgets(Actor* actor, eXmlNode* node)
{
    bool ok = true;
    for (eXmlNode* child = node->getFirstChild(); child; child = child->getNextSibling())
    {
        const eString name = eXmlDeserializer::getPropChecked(child, "name");
        Gadget* g = findGadgetInActorByName(actor, name);
        // An element for an unknown gadget is ignored without counting as a failure. Gadgets that
        // persist to the savegame are left alone, so a property file does not overwrite them.
        if (!g || g->isPersistentToSavegame())
            continue;
        // The loader reports what it rejects and goes on; a report is a
        // failure of this element.
        const unsigned int errorsBefore = reportedErrorCount();
        // A failed element does not stop the loop: its siblings are still loaded, and the failure
        // shows only in the final result.
        if (!eXmlDeserializer::loadContentFromXmlNode(g, child) || reportedErrorCount() != errorsBefore)
            ok = false;
    }
    return ok;
}

// Groups the actors by the file they read. Suppose script B derives from A and A declares the
// property: for an actor with script B, "class" leads to A's file and "subclass" to B's.
void levelProps_collectStores(eArray<eRef<ePropertyStoreDesc>>& stores, eString levelPath)
{
    for (int a = 0; a < Actor::theActors.count; ++a)
    {
        Actor* actor = Actor::theActors[a];
        Script* declaring = nullptr;
        const char* value = findPropertyStore(actor, declaring);
        if (!value || !*value)
            continue;
        eString name;
        unsigned char isLevel = 0;
        if (ieq(value, "level"))
        {
            name = levelPath + LEVEL_PROPS_NAME;
            isLevel = 1;
        }
        else if (ieq(value, "instance"))
        {
            const eString actorName = actor->getName();
            if (!isSafeNamePart(actorName))
            {
                warningf("Actor name '%s' cannot name a property file: it is empty or leaves the script's "
                         "folder.",
                         actorName.c_str());
                continue;
            }
            // Actor "Door1" with the configuration "door.xml" gets "door_Door1.exaprops". Actors
            // with equal names and scripts end up in one store.
            name = getStoreNameFromScript(actor->getScript(), "") + "_" + actorName + ".exaprops";
        }
        else if (ieq(value, "subclass"))
            name = getStoreNameFromScript(actor->getScript(), "exaprops");
        else if (ieq(value, "class"))
            name = getStoreNameFromScript(declaring, "exaprops");
        else
        {
            warningf("Unknown misc.propertyStore = '%s' in actor '%s'.\nUse one of the following: level, "
                     "instance, class, subclass.",
                     value, actor->getName().c_str());
            continue;
        }
        if (name.isEmpty())
            continue;
        const eString key = eFS::standardizeFilePath(name, eFS::LCO_LOWER);
        ePropertyStoreDesc* store = nullptr;
        // The level flag is part of the match because the two kinds of file have different root
        // elements and are read differently.
        for (int i = 0; i < stores.count && !store; ++i)
            if (stores[i]->_key == key && stores[i]->_isLevelStore == isLevel)
                store = stores[i].get();
        if (!store)
        {
            store = new ePropertyStoreDesc();
            store->_fileName = name;
            store->_key = key;
            store->_isLevelStore = isLevel;
            stores.add(eRef<ePropertyStoreDesc>(store));
        }
        store->_actors.add(actor);
    }
}

int levelProps_loadDocument(ePropertyStoreDesc* store, eXmlNode* root)
{
    // A document without a root element has nothing to apply and counts as loaded.
    if (!root)
        return 1;
    if (store->_isLevelStore)
    {
        if (!eXmlDeserializer::checkNode(root, "levelProps"))
            return 0;
        for (eXmlNode* child = root->getFirstChild(); child; child = child->getNextSibling())
        {
            if (!eXmlDeserializer::checkNode(child, "actorProps"))
                return 0;
            const eString name = eXmlDeserializer::getPropChecked(child, "name");
            Actor* found = nullptr;
            for (int a = 0; a < store->_actors.count && !found; ++a)
                if (store->_actors[a]->getName() == name)
                    found = store->_actors[a];
            // An element for an actor outside this store is skipped. If several actors have the
            // name, only the first gets the values.
            if (found && !loadIntoGadgets(found, child))
                return 0;
        }
        return 1;
    }
    if (!eXmlDeserializer::checkNode(root, "actorProps"))
        return 0;
    // The same elements are applied to all actors of the store in turn, stopping at the first one
    // that fails.
    for (int a = 0; a < store->_actors.count; ++a)
        if (!loadIntoGadgets(store->_actors[a], root))
            return 0;
    return 1;
}

int levelProps_load0(eString levelPath)
{
    eArray<eRef<ePropertyStoreDesc>> stores;
    levelProps_collectStores(stores, levelPath);
    for (int i = 0; i < stores.count; ++i)
    {
        ePropertyStoreDesc* store = stores[i].get();
        if (!eFS::fileExists(store->_fileName.c_str()))
        {
            dprintf("INFO: %s not found. Using default properties...\n", store->_fileName.c_str());
            // The gadgets keep the values they already have, and the load goes on with the next
            // store.
            continue;
        }
        dprintf("Loading exprops file %s\n", store->_fileName.c_str());
        eRef<eXmlDocument> doc = new eXmlDocument(store->_fileName, kEncoding);
        if (!levelProps_loadDocument(store, doc->getRoot()))
            return 0;
    }
    return 1;
}

int levelProps_load(eString levelPath)
{
    return levelProps_load0(levelPath);
}
