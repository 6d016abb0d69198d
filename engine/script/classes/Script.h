// Script: one compiled actor class. The root state of its state tree, plus
// the tables that belong to the class as a whole: every state, the field
// table and the fields' initial cells, the functions that states reach
// through their slot tables, node slots, signal handlers and sources, and
// the script it extends. Every actor of the class shares it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/classes/State.h"

#include <iosfwd>

class ExtType;
class Fnct;
class ScriptConfig;

struct FieldDesc
{
    int name;               // index in Script::_stringPool
    int firstCell;
    unsigned short modifiers;
    unsigned short stateIndex;
    ExtType* type;
};

struct SignalHandlerDesc
{
    eString masks; // node-name masks of the producers, separated by ","
    eString name;  // the signal
    int stateIndex;
    eRef<Fnct> fn;
};

template <>
struct eIsRelocatable<SignalHandlerDesc> : std::true_type
{
};

// A named set of a model's nodes: the text is a comma-separated list of
// node-name patterns ('*' and '?').
struct ModelNodeRef
{
    eString name;
    eString text;
};

class Script : public State
{
    E_TYPE(Script)
public:
    enum : unsigned short
    {
        FIELD_PERSISTENT = 0x4,
        FIELD_EDITABLE = 0x10,
        FIELD_SESSION = 0x200
    };

    Script();
    // A derived script starts as a copy of its base (the compiler then adds
    // what the derived source declares).
    Script(Script& source, eCloner& cloner);
    ~Script() override;
    eObject* clone(eCloner& cloner) override;

    static int addString(const eString& s);
    int addSignalSource(const eString& s);
    int findSignalSource(const eString& s) const;
    // Links receiver h of actor to every producer its masks name; the links
    // made become the raises the handler waits for.
    void linkSignalHandler(int h, ScriptInstance* actor);
    static int findString(const eString& s);
    // Gives the pool's spare room back (after a compile).
    static void trimStringPool();
    // The index of the model node reference of that name, or -1.
    int findModelNodeRef(const eString& name) const;
    void registerState(State* s);
    // Appends a field of the type's width (a width-0 type takes one cell).
    int addField(const char* name, ExtType* type, unsigned short modifiers, unsigned short stateIndex);
    // Only fields of the root state are found by name.
    int findField(const char* name) const;
    int findField(const char* name, int length) const;
    // The misc section: this script's own root properties of no gadget,
    // first match by key; the default when the key is not set.
    bool getMiscBoolProp(const char* key, bool def) const;
    int getMiscIntProp(const char* key, int def) const;
    float getMiscFloatProp(const char* key, float def) const;
    const char* getMiscTextProp(const char* key, const char* def) const;
    eString getMiscStringProp(const char* key, const eString& def) const;
    // The nearest script up the chain whose misc "xml" is true, or null.
    Script* findMiscXmlOwner();
    // Builds this script's configuration from the file of owner's source
    // (replacing a previous one).
    void loadScriptConfig(Script* owner);
    // Asset names from the misc section ("mesh", "model", "pva"); empty
    // when not set.
    eString getActorMeshPath() const;
    eString getActorModel() const;
    eString getPvaFileName() const;
    // The game's saved model choice (0.0: the boy); installed by the level
    // list.
    static float (*_PlayerModelChoice)();

    // The script's readable text (ScriptDumper) from indent on.
    void dump(ScriptInstance* actor, std::ostream& os, int indent);

    // "C extends B extends A"; "<none>" for a null script.
    eString getFullInheritancePath() const;
    static eString getFullInheritancePath(const Script* s);
    bool hasAnyPersistentFields() const;
    // Folds the kinds and names of the persistent fields, in table order,
    // into crc; a save slot matches its script when the result does.
    bool computeSaveGameCrc(unsigned int* crc) const;
    int fieldWidth(const FieldDesc& f) const;

    State* getState(int i) const { return (i >= 0 && i < states.length()) ? states[i] : nullptr; }
    // The function a state's slot table names for function slot (7 + i).
    Fnct* getFunction(int i) const;
    bool isKindOf(const Script* s) const;
    bool isKindOf(const char* name) const;
    bool isSimulated() const { return (modifiers & MOD_SIMULATED) != 0; }
    bool isPersistent() const { return (modifiers & MOD_PERSISTENT) != 0; }
    const eString& getName() const { return name; }

    // The session of an actor running this script. begin links the signal
    // handlers and leaves the root alone on the active path; restart goes
    // back to that path; launch enters the root and its default sub-states;
    // update is one step of the state machine (only the simulated root
    // gadgets for an actor driven by replication); end unlinks the signals.
    void begin(ScriptInstance* actor);
    void restart(ScriptInstance* actor);
    void launch(ScriptInstance* actor);
    int update(ScriptInstance* actor);
    void end(ScriptInstance* actor);
    void resetPathToRoot(ScriptInstance* actor);

    static eArray<eString> _stringPool;
    static int _InstanceCount;

    eArray<State*> states;
    int gadgetCount;
    eArray<FieldDesc> fields;
    eArray<int> initialCells;
    int cellCount;
    eArray<SignalHandlerDesc> signalHandlers;
    eArray<eString> signalSources;
    eString sourceName;
    eArray<eString> nodePaths;
    eRef<Script> superScript;
    eArray<eRef<Fnct>> functions;
    // The model_node declarations: nodes of the actor's own model, by name.
    eArray<ModelNodeRef> modelNodeRefs;
    eRef<ScriptConfig> scriptConfig; // null without one
};

extern unsigned int Script_ClassID;

// The first two components of a path ("characters\\horse" of
// "characters\\horse\\horse.def"), or empty.
eString generateSecondLevelAssetName(eString path);
// Where the pre-built animation file of a script lives: the top folder of
// the source (or of pva), "\\#pva\\", and the name ("auto": the source's).
eString generatePvaFileName(eString source, eString pva);
