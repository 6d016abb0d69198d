// XML object files over arbitrary bytes, loaded into a small set of classes of
// the target's own (every value type, nested objects, arrays, weak paths, an
// asset class and editables) as well as any registered class a file names.
// Seeds: fuzz/corpus/xml_object.
#include "FuzzSupport.h"

#include "engine/core/Cloner.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/XmlDeserializer.h"

#include <cstddef>
#include <cstdint>

namespace {
const char* const kNames[] = {"A", "B"};
// The range passed here goes with the two entries of kNames, so change both together.
eNgSimpleRangedEnum s_fuzzEnum("FuzzEnum", 0, 2, kNames);
} // namespace

class fzNode : public eRefCounter
{
    E_TYPE(fzNode)
public:
    bool _b;
    int _i;
    float _f;
    ePoint2 _p2;
    ePoint3 _p3;
    ePoint4 _p4;
    eQuat _q;
    eString _s;
    int _e;
    eRef<fzNode> _child;
    eArray<eRef<fzNode>> _kids;
    // A raw pointer that holds no reference: the target stays alive only while something else,
    // such as a _child or _kids slot, owns it.
    fzNode* _weak;
    eArray<fzNode*> _weaks;
    eArray<int> _ints;
    eArray<eString> _strings;
    eArray<float> _floats;
    // Typed as the base class, and loadAsset can return an fzLayout as well as an fzAsset, so
    // check the type before casting.
    eRef<eRefCounter> _asset;
};

class fzAsset : public eRefCounter
{
    E_TYPE(fzAsset)
public:
    float _f;
};

// Spells out by hand what the E_TYPE macro declares for the two classes above, because type
// queries, post-edit and part of copying go through the m_ed member.
class fzLayout : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject() { return new fzLayout(); }
    fzLayout() { m_ed.init(&_TypeInfo, ownerOffset()); }
    // Only the base constructor and m_ed.copy are given the source; the initialiser list does not
    // carry over _child, _kids or _f.
    fzLayout(fzLayout& source, eCloner& cloner) : eRefCounter(source, cloner)
    {
        m_ed.copy(&_TypeInfo, ownerOffset(), source, cloner);
    }
    eObject* clone(eCloner& cloner) override { return new fzLayout(*this, cloner); }
    const eTypeInfo* getType() const override { return m_ed.getType(); }
    bool postEdit() override { return m_ed.postEditMasterFields(); }
    // Distance in bytes from the eRefCounter part of the object to m_ed: with that part at address
    // 1000 and m_ed at 1048 it gives 48. It uses addresses alone, so the constructors can call it
    // before any field is filled.
    int ownerOffset() const
    {
        return int(reinterpret_cast<const char*>(&m_ed) -
                   reinterpret_cast<const char*>(static_cast<const eRefCounter*>(this)));
    }
    eNgTypeEditabler* getTypeEditabler() { return &m_ed; }
    eRef<fzNode> _child;
    eArray<eRef<fzNode>> _kids;
    float _f;
    eNgTypeEditabler m_ed;
};

// Each row ties a property name to a field's offset and value type; PT_ARRAY marks an eArray of
// that type, and the last argument gives the enum or class where one is needed. A new field needs
// its own row to be described here.
static const ePropDesc s_nodeProps[] = {
    ePropDesc::field("_b", PT_BOOL, E_OFFSETOF(fzNode, _b)),
    ePropDesc::field("_i", PT_INT, E_OFFSETOF(fzNode, _i)),
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(fzNode, _f)),
    ePropDesc::field("_p2", PT_FLOAT2, E_OFFSETOF(fzNode, _p2)),
    ePropDesc::field("_p3", PT_FLOAT3, E_OFFSETOF(fzNode, _p3)),
    ePropDesc::field("_p4", PT_FLOAT4, E_OFFSETOF(fzNode, _p4)),
    ePropDesc::field("_q", PT_QUAT, E_OFFSETOF(fzNode, _q)),
    ePropDesc::field("_s", PT_STRING, E_OFFSETOF(fzNode, _s)),
    ePropDesc::field("_e", PT_ENUM, E_OFFSETOF(fzNode, _e), &s_fuzzEnum),
    ePropDesc::field("_child", PT_OBJECTREF, E_OFFSETOF(fzNode, _child), &fzNode::_TypeInfo),
    ePropDesc::field("_kids", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(fzNode, _kids), &fzNode::_TypeInfo),
    ePropDesc::field("_weak", PT_WEAKPTR, E_OFFSETOF(fzNode, _weak), &fzNode::_TypeInfo),
    ePropDesc::field("_weaks", PT_WEAKPTR | PT_ARRAY, E_OFFSETOF(fzNode, _weaks), &fzNode::_TypeInfo),
    ePropDesc::field("_ints", PT_INT | PT_ARRAY, E_OFFSETOF(fzNode, _ints)),
    ePropDesc::field("_strings", PT_STRING | PT_ARRAY, E_OFFSETOF(fzNode, _strings)),
    ePropDesc::field("_floats", PT_FLOAT | PT_ARRAY, E_OFFSETOF(fzNode, _floats)),
    ePropDesc::field("_asset", PT_OBJECTREF, E_OFFSETOF(fzNode, _asset), &fzAsset::_TypeInfo),
};
static const ePropDesc s_assetProps[] = {
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(fzAsset, _f)),
};
static const ePropDesc s_layoutProps[] = {
    ePropDesc::field("_child", PT_OBJECTREF, E_OFFSETOF(fzLayout, _child), &fzNode::_TypeInfo),
    ePropDesc::field("_kids", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(fzLayout, _kids), &fzNode::_TypeInfo),
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(fzLayout, _f)),
};

E_TYPE_IMPL(fzNode, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_nodeProps, E_COUNTOF(s_nodeProps))
E_TYPE_IMPL(fzAsset, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_assetProps, E_COUNTOF(s_assetProps))
eTypeInfo fzLayout::_TypeInfo("fzLayout", 0xFFFFFFFF, &eRefCounter::_TypeInfo, &fzLayout::newObject,
                              &eObject::handler, TYPE_CLASS, s_layoutProps, E_COUNTOF(s_layoutProps));
// The initialiser runs the registration during static initialisation, before any input. It must
// stay below the definition of _TypeInfo, since statics in one source file are initialised in
// order.
static unsigned int s_layoutId = eTypeInfo::registerTypeInfo(&fzLayout::_TypeInfo);

namespace {

// The length of the name picks the result, so a given name always yields the same class: "a.fza"
// has 5 characters and gives the shared asset, "ab.fza" has 6 and gives a new layout.
eRef<eRefCounter> loadAsset(eString name, const eTypeInfo*)
{
    // Created on the first odd-length name and kept for the whole process, so several nodes, and
    // later inputs too, can refer to the same object.
    static eRef<fzAsset> shared = new fzAsset();
    return name.length() % 2 ? eRef<eRefCounter>(shared.get()) : eRef<eRefCounter>(new fzLayout());
}

void registerOnce()
{
    // The handlers go into a global manager that outlives each input; the static initialiser keeps
    // later calls from adding them again.
    static bool done = [] {
        theNgCustomFileMgr.addHandler(&fzAsset::_TypeInfo, "Fuzz assets", "*.fza", loadAsset, nullptr, nullptr);
        // No load function is given for layouts; the getter for m_ed is passed instead.
        theNgCustomFileMgr.addHandler(&fzLayout::_TypeInfo, "Fuzz layouts", "*.fzl", nullptr, nullptr,
                                      eNgEditablerGetterOf(&fzLayout::getTypeEditabler));
        buildEnumDescArray();
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registerOnce();
    fuzzRun([&] {
        // The expected type is the common base, so the result may be of another class than
        // fzLayout, or null; both are ruled out before the cast below.
        eRef<eRefCounter> obj = eXmlDeserializer::loadFromText("fuzz.xml", data, size, &eRefCounter::_TypeInfo);
        // A loaded layout is driven and copied as the game would.
        if (obj && obj->instanceOf(&fzLayout::_TypeInfo))
        {
            fzLayout* l = static_cast<fzLayout*>(obj.get());
            l->m_ed.setEditableFloat("a", 2.0f);
            eCloner cloner;
            // The cast two lines up and the one after this rely on the object being an fzLayout;
            // fzLayout::clone returns that same class.
            eRef<eRefCounter> copy = static_cast<eRefCounter*>(cloner.cloneObject(l));
            static_cast<fzLayout*>(copy.get())->m_ed.postEditMasterFields();
        }
    });
    return 0;
}
