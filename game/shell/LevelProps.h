// levelProps: designers' property files applied to a loaded level's gadgets.
// An actor's script chooses where its values live through its misc text
// property "propertyStore": "level" (one file per level for many actors,
// "<level>\levelProps.exlprops", root "levelProps" with an "actorProps"
// element per actor), "instance" (one file per actor,
// "<script config>_<actor>.exaprops"), "class" (the file of the script that
// declares the property) or "subclass" (the file of the actor's own script);
// the last three have the root "actorProps". Each gadget element names one
// of the actor's gadgets and holds its values in the XML object loader's
// form. Level loading calls levelProps_load after the scene has begun.
//
// The files are outside data: wrong elements are reported and end the load
// with 0; an actor name that would leave the script's folder reads nothing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class Actor;
class Gadget;
class Script;
class eXmlNode;

class ePropertyStoreDesc : public eRefCounter
{
public:
    ~ePropertyStoreDesc() override;

    eString _fileName;       // the file read
    eString _key;            // the name normalised by the file system: stores merge on it
    unsigned char _isLevelStore = 0;
    unsigned char _reserved = 0;
    eArray<Actor*> _actors; // in the order of theActors
};

// The level file's name after the level path.
extern const char* const LEVEL_PROPS_NAME;

// 1 when every store that exists loaded cleanly (or none exists), 0 at the
// first failure.
int levelProps_load(eString levelPath);
int levelProps_load0(eString levelPath);
void levelProps_collectStores(eArray<eRef<ePropertyStoreDesc>>& stores, eString levelPath);
// The configuration name of script (inline sources skipped along the chain)
// with its extension replaced by ext (none for an empty ext).
eString getStoreNameFromScript(Script* script, const char* ext);
Gadget* findGadgetInActorByName(Actor* actor, eString name);
bool loadIntoGadgets(Actor* actor, eXmlNode* node);
// One store's document (its root, or null for a document without an
// element): 1 when it loaded cleanly, 0 after the first wrong element.
int levelProps_loadDocument(ePropertyStoreDesc* store, eXmlNode* root);
