// ScriptConfig: the XML file beside a script's source ("x.def" -> "x.xml")
// through which level designers tune the editable bool, float, int and
// colour properties of the script's gadgets. One GadgetConfig per gadget
// slot holds a property for every editable value the gadget's class
// declares, at its declared default; only values the file gave are ever
// written to gadget instances.
//
//   <ScriptConfig>
//     <GadgetConfig _name="timer" limit="12" on="true"/>
//   </ScriptConfig>
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class ScriptInstance;
class Property;
class Script;

class GadgetConfig : public eRefCounter
{
public:
    GadgetConfig();
    ~GadgetConfig() override;
    // Writes the values the file gave into the actor's gadget.
    void updateData(ScriptInstance* actor);

    eArray<eRef<Property>> properties;
};

class ScriptConfig : public eRefCounter
{
public:
    explicit ScriptConfig(Script* owner);
    ~ScriptConfig() override;

    void buildDefaultConfig(Script* script);
    static GadgetConfig* traverseGadget(Script* script, const eTypeInfo* gadgetClass, int slot);
    // Reads the owner's file; a "GadgetConfig" without "_name" is fatal.
    bool loadXml(Script* script);
    // Reads a document already in memory (fileName names it in messages).
    bool loadXml(Script* script, const char* fileName, const void* data, unsigned int size);
    GadgetConfig* findGadget(Script* script, const char* name);
    void updateData(int slot, ScriptInstance* actor);
    void updateAllData(ScriptInstance* actor);
    GadgetConfig* getGadgetConfig(int slot) const
    {
        return slot >= 0 && slot < gadgetConfigs.length() ? gadgetConfigs[slot].get() : nullptr;
    }

    // The configuration file of a script: its source with the extension "xml".
    static eString getScriptConfigName(const Script* script);
    // Builds the configuration of script from owner's file and stores it in
    // script (what loading an actor class whose chain asks for "xml" does).
    static void loadScriptConfig(Script* script, Script* owner);

    eArray<eRef<GadgetConfig>> gadgetConfigs;
    Script* script;

private:
    bool read(Script* script, class eXmlReader& reader, const eString& fileName);
};
