/*
 * Builds the configuration of a script's gadgets, fills it from an XML file and writes it into an
 * actor's gadgets. loadScriptConfig first has buildDefaultConfig ask the gadget classes for their
 * editable values, one property for each, and then has loadXml overwrite those the file names. The
 * explicit flag joins reading and writing: read clears it on a value taken from the file, and
 * updateData passes over properties that carry it. Script::launch applies the result to an actor
 * through updateAllData.
 */
#include "engine/script/classes/ScriptConfig.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Gadget.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/XmlFileReadCallBack.h"
#include "engine/core/XmlReader.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

GadgetConfig::GadgetConfig() = default;
GadgetConfig::~GadgetConfig() = default;

void GadgetConfig::updateData(ScriptInstance* actor)
{
    for (Property* p : properties)
        if (!p->isExplicit())
            p->updateData(actor);
}

ScriptConfig::ScriptConfig(Script* owner) : script(owner) {}
ScriptConfig::~ScriptConfig() = default;

namespace
{
// The "enum" answer of a gadget class, turned into default properties: only
// bool, float, int and colour declarations inside the editable section.
class BuildDefaultScriptConfig : public eEnumMsg
{
public:
    BuildDefaultScriptConfig(Script* s, int slot) : result(nullptr), script(s), gadgetIndex(slot), editable(false) {}

    void enumAutoBProp3(const char* n, int offset, bool def) override
    {
        if (Property* p = add(n, offset))
            p->setBoolValue(def);
    }
    void enumAutoFProp3(const char* n, int offset, float def) override
    {
        if (Property* p = add(n, offset))
            p->setFloatValue(def);
    }
    void enumAutoIProp3(const char* n, int offset, int def) override
    {
        if (Property* p = add(n, offset))
            p->setIntValue(def);
    }
    void enumAutoCProp3(const char* n, int offset, unsigned int colour) override
    {
        if (Property* p = add(n, offset))
            p->setColorValue(colour);
    }
    void beginEditableProps() override { editable = true; }
    void endEditableProps() override { editable = false; }

    GadgetConfig* result;
    Script* script;
    int gadgetIndex;
    bool editable;

private:
    Property* add(const char* n, int offset)
    {
        if (!editable)
            return nullptr;
        Property* p = new Property(short(Script::addString(eString(n))));
        p->memberOffset = offset;
        p->setGadgetIdx(gadgetIndex);
        // Made at the first editable value, so a gadget class without any leaves result null and
        // its slot without a configuration.
        if (!result)
            result = new GadgetConfig();
        result->properties.add(eRef<Property>(p));
        return p;
    }
};

// An int travels as a float first (the file's numbers are decimals), then
// is cut toward zero, saturating at the ends of the int range.
int readConfigInt(const char* text)
{
    // "12.9" gives 12 and "-3.7" gives -3; text that is no number gives 0. Large values round to
    // what a float can hold: "16777217" gives 16777216.
    float f = std::strtof(text, nullptr);
    return eFloatToInt(f);
}

// Colours are packed 32-bit values written in decimal: read exactly, so
// that no channel loses bits (through a float, white would saturate).
unsigned int readConfigColor(const char* text)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would pass
    // for an overflow here.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text)
        return 0;
    // Signed and unsigned spellings are both taken: "-1" and "4294967295" give 0xFFFFFFFF. Values
    // outside are clamped, so "5000000000" gives 0xFFFFFFFF too.
    if (errno == ERANGE || v > 0xFFFFFFFFLL || v < -0x80000000LL)
        return v < 0 ? 0x80000000u : 0xFFFFFFFFu;
    return unsigned(v);
}
} // namespace

GadgetConfig* ScriptConfig::traverseGadget(Script* s, const eTypeInfo* gadgetClass, int slot)
{
    if (!gadgetClass || !gadgetClass->handler)
        return nullptr;
    BuildDefaultScriptConfig msg(s, slot);
    // Called with null for the object, since the class is asked and not an instance. The result
    // has no owner until the caller puts it into an eRef.
    gadgetClass->handler(nullptr, &msg);
    return msg.result;
}

void ScriptConfig::buildDefaultConfig(Script* s)
{
    gadgetConfigs = eArray<eRef<GadgetConfig>>(s->gadgetCount > 0 ? s->gadgetCount : 0);
    // Each slot gets a null entry first, so that the slot number is the array index.
    for (int i = 0; i < s->gadgetCount; ++i)
        gadgetConfigs.add(eRef<GadgetConfig>());
    for (State* st = s; st; st = st->getInherited())
        for (const GadgetDesc& d : st->gadgets)
            if (d.index >= 0 && d.index < gadgetConfigs.length())
                gadgetConfigs[d.index] = traverseGadget(s, d.type, d.index);
}

GadgetConfig* ScriptConfig::findGadget(Script* s, const char* n)
{
    // The first gadget of that name ends the search, even when its slot has no configuration; the
    // answer is then null, as for an unknown name.
    for (State* st = s; st; st = st->getInherited())
        for (const GadgetDesc& d : st->gadgets)
            if (d.name == n)
                return getGadgetConfig(d.index);
    return nullptr;
}

eString ScriptConfig::getScriptConfigName(const Script* s)
{
    const eString& src = s->sourceName;
    int dot = src.findLastChar('.');
    int sep = src.length() - 1;
    while (sep >= 0 && src.c_str()[sep] != '\\' && src.c_str()[sep] != '/')
        --sep;
    // A dot counts as the start of an extension only behind the last separator: "a.b\c" becomes
    // "a.b\c.xml".
    std::string base(src.c_str(), size_t(dot > sep ? dot : src.length()));
    return eString((base + ".xml").c_str());
}

bool ScriptConfig::loadXml(Script* s)
{
    // The owner names the file, but the gadgets are looked up in s, so a derived script can take
    // its values from its base's file.
    eString fileName = getScriptConfigName(script ? script : s);
    eXmlFileReadCallBack file(fileName);
    eXmlReader reader(file);
    return read(s, reader, fileName);
}

bool ScriptConfig::loadXml(Script* s, const char* fileName, const void* data, unsigned int size)
{
    eXmlReader reader(fileName, data, size);
    return read(s, reader, eString(fileName));
}

bool ScriptConfig::read(Script* s, eXmlReader& reader, const eString& fileName)
{
    while (reader.read())
    {
        int t = reader.getNodeType();
        if (t == eXmlReader::NODE_NONE || t == eXmlReader::NODE_CDATA)
        {
            warningf("Unknown XML element encountered (type = %i)", t);
            continue;
        }
        if (t != eXmlReader::NODE_ELEMENT || std::strcmp(reader.getNodeName(), "GadgetConfig") != 0)
            continue;
        const char* gadgetName = reader.getAttributeValue("_name");
        if (!gadgetName)
            errorf("%s: xml read error: need '_name' attribute", fileName.c_str());
        GadgetConfig* gc = findGadget(s, gadgetName);
        if (!gc)
            continue;
        for (Property* p : gc->properties)
        {
            const char* v = reader.getAttributeValue(p->getKey(nullptr).c_str());
            if (!v)
                continue;
            switch (p->getKind())
            {
            case PTYPE_FLOAT:
                p->setFloatValue(std::strtof(v, nullptr));
                break;
            case PTYPE_COLOR:
                p->setColorValue(readConfigColor(v));
                break;
            case PTYPE_INT:
                p->setIntValue(readConfigInt(v));
                break;
            case PTYPE_BOOL:
                // "TRUE" is true as well; other text, "1" included, is false.
                p->setBoolValue(strcasecmp(v, "true") == 0);
                break;
            default:
                continue;
            }
            p->setExplicit(false);
        }
    }
    return true;
}

void ScriptConfig::updateData(int slot, ScriptInstance* actor)
{
    if (GadgetConfig* gc = getGadgetConfig(slot))
        gc->updateData(actor);
}

void ScriptConfig::updateAllData(ScriptInstance* actor)
{
    Script* s = actor->script;
    for (State* st = s; st; st = st->getInherited())
        for (const GadgetDesc& d : st->gadgets)
            if (GadgetConfig* gc = getGadgetConfig(d.index))
            {
                gc->updateData(actor);
                // The gadget is told after its values are written, so it can react to them as a
                // set.
                if (d.index < actor->gadgets.length() && actor->gadgets[d.index])
                    actor->gadgets[d.index]->postAutomateEditableProps();
            }
}

void Script::loadScriptConfig(Script* owner) { ScriptConfig::loadScriptConfig(this, owner); }

void ScriptConfig::loadScriptConfig(Script* s, Script* owner)
{
    eRef<ScriptConfig> c(new ScriptConfig(owner));
    s->scriptConfig = c;
    // The defaults must exist first: read fills the properties it finds and creates none.
    c->buildDefaultConfig(s);
    c->loadXml(s);
}
