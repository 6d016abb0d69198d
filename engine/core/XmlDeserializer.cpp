#include "engine/core/XmlDeserializer.h"

#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Property.h"
#include "engine/core/ReportCount.h"
#include "engine/core/WeakPtrTable.h"
#include "engine/core/XmlDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

int eXmlDeserializer::_LoadFromXmlDepth = 0;
int eXmlDeserializer::_LoadContentDepth = 0;

namespace {

const char* const kEncoding = "windows-1250";

const char* nameOf(const eTypeInfo* t)
{
    return t && t->name ? t->name : "<null>";
}

// A field waiting for its reference path. The owner is held until the load
// ends, and the field is found again from its descriptor (and item index) at
// resolution: a later property may have reloaded the array it lies in.
struct WeakEntry
{
    eRef<eRefCounter> owner;
    const ePropDesc* desc;
    int index;
    eString path;
};

// One load's working state.
struct State
{
    std::vector<WeakEntry> weak;
    eNgTypeEditabler* editabler = nullptr;
    // Every object this load made or received from an asset loader, held
    // until the end, so that an object dropped on the way (a failed nested
    // object, a field set twice) is still there when its weak entries and
    // slave records are sorted out, and no address is reused meanwhile.
    std::vector<eRef<eRefCounter>> made;
};

// The address of a field, or of item index of an array field; null when the
// item is no longer inside the array.
unsigned char* fieldAddress(eRefCounter* owner, const ePropDesc* d, int index)
{
    unsigned char* field = d->addressIn(owner);
    if (index < 0)
        return field;
    const eArray<unsigned char>& a = *reinterpret_cast<const eArray<unsigned char>*>(field);
    if (!propIsArray(d->type) || index >= a.count)
        return nullptr;
    return a.items + size_t(index) * size_t(g_propTypesDescs[propBaseType(d->type)].size);
}

bool equalsText(const eString& s, const char* text)
{
    return std::strcmp(s.c_str(), text) == 0;
}

// Moves p past a run of at least one digit; false when none is there.
inline bool skipDigits(const char*& p)
{
    if (!(*p >= '0' && *p <= '9'))
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return true;
}

// Whether text is exactly n plain numbers ("-12.5,3") joined by commas:
// then each reads alone as scanf would read it, without scanf's cost.
bool plainNumbers(const char* text, int n)
{
    const char* p = text;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && *p++ != ',')
            return false;
        if (*p == '-')
            ++p;
        if (!skipDigits(p))
            return false;
        if (*p == '.' && !skipDigits(++p))
            return false;
    }
    return *p == '\0';
}

// Reads up to n comma-separated floats into out; the rest stay as they were.
void scanFloats(const eString& v, float* out, int n)
{
    if (plainNumbers(v.c_str(), n))
    {
        char* p = const_cast<char*>(v.c_str());
        for (int i = 0; i < n; ++i)
            out[i] = std::strtof(i > 0 ? p + 1 : p, &p);
        return;
    }
    static const char* const formats[] = {"%f", "%f,%f", "%f,%f,%f", "%f,%f,%f,%f"};
    std::sscanf(v.c_str(), formats[n - 1], &out[0], &out[1], &out[2], &out[3]);
}

// An enumeration value as written: a number stays a number, a name resolves
// through the property's own descriptor (two enumerations may share a name
// and number their values apart). False for anything else.
bool enumValue(const eString& text, const eINgEnumDesc* desc, int& out)
{
    const char* s = text.c_str();
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    const char* digits = (*s == '-' || *s == '+') ? s + 1 : s;
    if ((*digits >= '0' && *digits <= '9') || *s == '\0')
    {
        out = eXmlDeserializer::toInt(text);
        return true;
    }
    if (!desc)
        return false;
    const int n = desc->getNumValues();
    for (int i = 0; i < n; ++i)
        if (desc->getIthName((unsigned long)i) == text)
        {
            out = desc->getIthValue((unsigned long)i);
            return true;
        }
    return false;
}

// Counts one level of nesting for as long as it lives, so that a fatal error
// thrown through a load (tests and fuzzing catch them) leaves the count right.
struct Nesting
{
    int& depth;
    int max;
    explicit Nesting(int& d, int m = eXmlDeserializer::MAX_NESTING) : depth(d), max(m) { ++depth; }
    ~Nesting() { --depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool tooDeep() const { return depth >= max; }
};

// Objects nested inside a file are counted apart from nested asset loads
// (which a cycle of files could make endless), over every file of the load
// at once: deep enough for any real layout, shallow enough for the stack.
int theInFileDepth = 0;
const int kMaxInFileNesting = 256;

class Loader
{
public:
    explicit Loader(State& s) : st(s) {}

    eRef<eRefCounter> buildObject(const eString& className, const eTypeInfo* base, eXmlNode* elem, bool root);
    bool applyChildren(eRefCounter* obj, eXmlNode* elem, bool root);
    void finish(eRefCounter* root);

private:
    bool loadProperty(eRefCounter* obj, eXmlNode* elem);
    bool loadArray(eXmlNode* elem, const ePropDesc* d, eRefCounter* owner);
    bool loadField(eXmlNode* elem, ePropType type, const ePropDesc* d, eRefCounter* owner, int index);
    void loadObjectRef(eXmlNode* elem, const eString& value, const ePropDesc* d, eRefCounter* owner, int index);
    bool loadEditable(eRefCounter* obj, eXmlNode* elem);
    void bindEditable(const eString& value, ePropType type, const ePropDesc* d, eRefCounter* owner, int index);

    State& st;
};

eRef<eRefCounter> Loader::buildObject(const eString& className, const eTypeInfo* base, eXmlNode* elem, bool root)
{
    const eTypeInfo* type = eXmlDeserializer::lookupType(className, base);
    if (!type)
        return nullptr;
    eObject* made = type->factory ? type->factory() : nullptr;
    if (!made || !made->instanceOf(&eRefCounter::_TypeInfo))
    {
        delete made;
        cerrorf("FATAL: Type '%s' is now abstract.", className.c_str());
        return nullptr;
    }
    eRef<eRefCounter> obj = static_cast<eRefCounter*>(made);
    st.made.push_back(obj);
    if (!applyChildren(obj, elem, root))
        return nullptr;
    return obj;
}

bool Loader::applyChildren(eRefCounter* obj, eXmlNode* elem, bool root)
{
    if (root)
        if (const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(obj->getType()))
            st.editabler = h->getEditabler(obj);
    for (eXmlNode* child = elem->getFirstChild(); child; child = child->getNextSibling())
    {
        if (root && equalsText(child->name, "editable"))
        {
            if (!st.editabler)
            {
                cerrorf("<editable> node found in xml file, but root object is not editabled.");
                continue;
            }
            if (!loadEditable(obj, child))
                return false;
            continue;
        }
        if (!loadProperty(obj, child))
            return false;
    }
    return true;
}

bool Loader::loadProperty(eRefCounter* obj, eXmlNode* elem)
{
    if (!equalsText(elem->name, "property"))
    {
        cerrorf("FATAL: Tag '%s' expected. Found '%s'.", "property", elem->name.c_str());
        return false;
    }
    eString name = eXmlDeserializer::getPropChecked(elem, "name");
    eString type = eXmlDeserializer::getPropChecked(elem, "type");
    if (name.length() == 0 || type.length() == 0)
        return true;
    const ePropDesc* d = ePropDesc::getFieldByName(obj, name.c_str());
    if (!d)
        return true;
    int base = propBaseType(d->type);
    if (base < PT_NUM_TYPES)
    {
        if (propIsArray(d->type))
        {
            eString arrayName = g_propTypesDescs[base].name;
            arrayName += "[]";
            if (type == arrayName)
                return loadArray(elem, d, obj);
        }
        else if (equalsText(type, g_propTypesDescs[base].name))
            return loadField(elem, d->type, d, obj, -1);
    }
    informationf("Type of prop [%s] of prop '%s' does not match object [%s] property type.", type.c_str(), name.c_str(),
                 nameOf(obj->getType()));
    return true;
}

bool Loader::loadArray(eXmlNode* elem, const ePropDesc* d, eRefCounter* owner)
{
    int n = 0;
    for (eXmlNode* item = elem->getFirstChild(); item; item = item->getNextSibling(), ++n)
        if (!equalsText(item->name, "item"))
        {
            cerrorf("FATAL: Tag '%s' expected. Found '%s'.", "item", item->name.c_str());
            return false;
        }
    ePropType base = propBaseType(d->type);
    if (!propCarriesValue(base))
        return true;
    addEmptyItemsToArray(d->addressIn(owner), n, d->type);
    int i = 0;
    for (eXmlNode* item = elem->getFirstChild(); item; item = item->getNextSibling(), ++i)
        loadField(item, base, d, owner, i);
    return true;
}

// Values go into a field's raw bytes by copy, never through a cast pointer,
// so the field's address needs no particular alignment or type.
template <class T>
static void storeAt(unsigned char* at, const T& v)
{
    std::memcpy(at, &v, sizeof v);
}

bool Loader::loadField(eXmlNode* elem, ePropType type, const ePropDesc* d, eRefCounter* owner, int index)
{
    eString value = eXmlDeserializer::getPropChecked(elem, "value");
    int n = value.length();
    const char* v = value.c_str();
    if (n >= 2 && v[0] == '$' && v[1] == '(' && v[n - 1] == ')')
    {
        bindEditable(value, type, d, owner, index);
        return true;
    }
    unsigned char* at = fieldAddress(owner, d, index);
    if (!at)
        return true;
    switch (type)
    {
    case PT_BOOL:
        *at = eXmlDeserializer::toBool(value) ? 1 : 0;
        break;
    case PT_INT:
        storeAt(at, eXmlDeserializer::toInt(value));
        break;
    case PT_ENUM:
    {
        int e = 0;
        if (enumValue(value, d->getEnumDesc(), e))
            storeAt(at, e);
        else
            cerrorf("Enum value '%s' of property '%s' is not a number or a name of its enumeration.", value.c_str(),
                    d->name.c_str());
        break;
    }
    case PT_FLOAT:
        storeAt(at, eXmlDeserializer::toFloat(value));
        break;
    case PT_FLOAT2:
        storeAt(at, eXmlDeserializer::toPoint2(value));
        break;
    case PT_FLOAT3:
    case PT_COLOR3F:
        storeAt(at, eXmlDeserializer::toPoint3(value));
        break;
    case PT_FLOAT4:
        storeAt(at, eXmlDeserializer::toPoint4(value));
        break;
    case PT_QUAT:
        storeAt(at, eXmlDeserializer::toQuat(value));
        break;
    case PT_STRING:
        *reinterpret_cast<eString*>(at) = value;
        break;
    case PT_OBJECTREF:
        loadObjectRef(elem, value, d, owner, index);
        break;
    case PT_WEAKPTR:
    {
        if (!equalsText(value, "null"))
            st.weak.push_back(WeakEntry{owner, d, index, value});
        storeAt(at, static_cast<void*>(nullptr));
        break;
    }
    default:
        break;
    }
    return true;
}

void Loader::loadObjectRef(eXmlNode* elem, const eString& value, const ePropDesc* d, eRefCounter* owner, int index)
{
    const eTypeInfo* fieldClass = d->getClassArg();
    eRef<eRefCounter> result;
    if (equalsText(value, "null"))
    {
    }
    else if (const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(fieldClass))
    {
        if (value.length() > 0 && h->loader)
        {
            result = h->loader(value, fieldClass);
            if (result && !result->instanceOf(fieldClass))
            {
                cerrorf("FATAL: Type '%s' not derived from '%s'.", nameOf(result->getType()), nameOf(fieldClass));
                result = nullptr;
            }
            if (result)
                st.made.push_back(result);
            if (result && elem->getFirstChild())
            {
                if (h->getEditabler(result))
                {
                    for (eXmlNode* child = elem->getFirstChild(); child; child = child->getNextSibling())
                        if (!loadProperty(result, child))
                            return; // the field keeps what it held
                }
                else
                    warningf("Ignore property of subasset [%s].", nameOf(fieldClass));
            }
        }
    }
    else
    {
        // The nested object must fit the field: a document may name any
        // registered class, but the field's users expect the field's class.
        const eTypeInfo* base = fieldClass ? fieldClass : &eRefCounter::_TypeInfo;
        Nesting nesting(theInFileDepth, kMaxInFileNesting);
        if (nesting.tooDeep())
            cerrorf("Objects nested too deep in one file (max %i).", kMaxInFileNesting);
        else
            result = buildObject(value, base, elem, false);
    }
    if (unsigned char* at = fieldAddress(owner, d, index))
        *reinterpret_cast<eRef<eRefCounter>*>(at) = result.get();
}

void Loader::bindEditable(const eString& value, ePropType type, const ePropDesc* d, eRefCounter* owner, int index)
{
    if (!st.editabler)
    {
        cerrorf("Editable '%s' used, but root object is not editabled.", value.c_str());
        return;
    }
    eString name = value.mid(2, value.length() - 3);
    eNgMasterField* m = st.editabler->findMasterFieldByName(name);
    if (!m)
    {
        cerrorf("Editable '%s' not found.", value.c_str());
        return;
    }
    if (m->desc->type != type)
    {
        cerrorf("Type [%s] of property '%s' does not match type [%s] of editable '%s'.", propTypeName(type).c_str(),
                d->name.c_str(), propTypeName(m->desc->type).c_str(), m->desc->name.c_str());
        return;
    }
    if (type == PT_OBJECTREF || type == PT_WEAKPTR)
    {
        const eTypeInfo* fieldClass = d->getClassArg();
        const eTypeInfo* masterClass = m->desc->getClassArg();
        if (fieldClass && (!masterClass || !masterClass->isSpecializationOf(fieldClass)))
        {
            cerrorf("Class [%s] of property '%s' does not match class [%s] of editable '%s'.", nameOf(fieldClass),
                    d->name.c_str(), nameOf(masterClass), m->desc->name.c_str());
            return;
        }
    }
    m->addSlaveProp(owner, d, index, 0);
}

bool Loader::loadEditable(eRefCounter* obj, eXmlNode* elem)
{
    eString name = eXmlDeserializer::getPropChecked(elem, "name");
    eString typeText = eXmlDeserializer::getPropChecked(elem, "type");
    if (name.length() == 0 || typeText.length() == 0)
        return true;
    int type = eXmlDeserializer::convertStringToPropType(typeText);
    if (type == 0)
        return false;
    const void* arg = nullptr;
    int base = propBaseType(type);
    if (base == PT_OBJECTREF || base == PT_WEAKPTR)
    {
        eString cls = eXmlDeserializer::getPropChecked(elem, "baseClass");
        if (cls.length() == 0 || !(arg = eXmlDeserializer::lookupType(cls, &eRefCounter::_TypeInfo)))
            return false;
    }
    else if (base == PT_ENUM)
    {
        eString e = eXmlDeserializer::getPropChecked(elem, "enumDesc");
        if (e.length() == 0 || !(arg = eXmlDeserializer::lookupEnum(e)))
            return false;
    }
    eNgMasterField* m = st.editabler->addMasterField(name, ePropType(type), arg);
    if (!m)
        return true;
    if (propIsArray(type))
        return loadArray(elem, m->desc, obj);
    return loadField(elem, ePropType(type), m->desc, obj, -1);
}

void Loader::finish(eRefCounter* root)
{
    // Each path is followed from the root on its own: a document holds a few
    // weak references, and listing the path of every route through the tree
    // costs more than following them.
    std::vector<const eRefCounter*> reachableList;
    eWeakPtrTable::collectReachable(root, reachableList);
    const std::unordered_set<const eRefCounter*> reachable(reachableList.begin(), reachableList.end());

    // Fields of objects that ended outside the tree are not resolved: their
    // objects are about to go.
    for (WeakEntry& w : st.weak)
    {
        if (!reachable.count(w.owner.get()))
            continue;
        eRefCounter* target = eWeakPtrTable::resolve(root, w.path.c_str());
        if (!target)
            cerrorf("WeakPtr reference '%s' not found.", w.path.c_str());
        const eTypeInfo* cls = w.desc->getClassArg();
        if (target && cls && !target->instanceOf(cls))
        {
            cerrorf("WeakPtr reference '%s' is a '%s', not a '%s'.", w.path.c_str(), nameOf(target->getType()),
                    nameOf(cls));
            target = nullptr;
        }
        if (unsigned char* at = fieldAddress(w.owner, w.desc, w.index))
            storeAt(at, target);
    }
    st.weak.clear();

    // Slave records of objects that ended outside the tree would point at
    // freed objects once the load lets go of them.
    if (st.editabler)
    {
        std::unordered_set<const eRefCounter*> made;
        for (const eRef<eRefCounter>& r : st.made)
            made.insert(r.get());
        for (eNgMasterField& m : st.editabler->masters)
            for (int j = m.slaves.count - 1; j >= 0; --j)
            {
                const eRefCounter* o = m.slaves[j].object;
                if (made.count(o) && !reachable.count(o))
                    m.slaves.cutByIndex(j);
            }
    }
    st.made.clear();
}

// Post-edits the objects below obj before obj itself, one call per reference
// met. The walk keeps its own stack (the graph may be deep) and does not
// follow a reference back into the current route (a cycle).
bool postEditTree(eRefCounter* root)
{
    struct Frame
    {
        eRef<eRefCounter> obj;
        std::vector<eRef<eRefCounter>> children;
        size_t next;
    };
    auto collect = [](eRefCounter* obj) {
        std::vector<eRef<eRefCounter>> children;
        eWeakPtrTable::forEachReference(obj, [&](eRefCounter* c, const ePropDesc&, int) { children.push_back(c); });
        return children;
    };
    std::vector<Frame> stack;
    std::unordered_map<const eRefCounter*, int> onRoute;
    bool any = false;
    stack.push_back(Frame{root, collect(root), 0});
    onRoute[root] = 1;
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next < top.children.size())
        {
            eRefCounter* child = top.children[top.next++].get();
            if (onRoute.count(child))
                continue;
            ++onRoute[child];
            std::vector<eRef<eRefCounter>> grandChildren = collect(child);
            stack.push_back(Frame{child, std::move(grandChildren), 0});
            continue;
        }
        eRef<eRefCounter> obj = top.obj;
        stack.pop_back();
        auto it = onRoute.find(obj.get());
        if (--it->second == 0)
            onRoute.erase(it);
        any = obj->postEdit() || any;
    }
    return any;
}

// Holds obj for the load without freeing it afterwards when the caller held
// no reference of its own.
struct Hold
{
    eRefCounter* obj;
    explicit Hold(eRefCounter* o) : obj(o) { obj->addRef(); }
    ~Hold()
    {
        if (obj->getRefCount() > 1)
            obj->release();
        else
            obj->_refHeader -= eRefCounter::COUNT_ONE;
    }
};

} // namespace

namespace
{
// The documents kept by the open parsed-file scopes. A document is only read
// once parsed, so one document may build many objects; its references are
// taken and dropped under the lock, as a load may run off the main thread.
struct ParsedFile
{
    eString name;
    std::vector<unsigned char> bytes;
    eXmlDocument* doc;
};
struct ParsedFiles
{
    std::mutex lock;
    int scopes = 0;
    std::vector<ParsedFile> files;
    long long saved = 0;
};
ParsedFiles& parsedFiles()
{
    static ParsedFiles* p = new ParsedFiles(); // never freed: used to the end
    return *p;
}
// Files larger than this are parsed every time, so that the kept bytes stay
// small.
const unsigned int kKeptFileBytes = 1u << 20;

// The document of the file's bytes: a kept one, or one parsed now (and kept
// inside a scope). The caller holds a reference, released through dropDocument.
eXmlDocument* takeDocument(const eString& fileName)
{
    unsigned int size = 0;
    void* data = eFS::loadFile(fileName.c_str(), size, 0);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    ParsedFiles& p = parsedFiles();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (p.scopes > 0 && data)
            for (ParsedFile& f : p.files)
                if (f.name == fileName && f.bytes.size() == size && std::memcmp(f.bytes.data(), bytes, size) == 0)
                {
                    f.doc->addRef();
                    ++p.saved;
                    eFS::freeBuffer(data);
                    return f.doc;
                }
    }
    eXmlDocument* doc = new eXmlDocument();
    doc->addRef();
    const unsigned int errors = reportedErrorCount(), warnings = reportedWarningCount();
    doc->load(fileName, data, size, kEncoding);
    // A file whose parse reported anything is parsed again each time, so
    // that each load reports it as before.
    const bool clean = reportedErrorCount() == errors && reportedWarningCount() == warnings;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (p.scopes > 0 && data && clean && size <= kKeptFileBytes)
        {
            doc->addRef();
            p.files.push_back(ParsedFile{fileName, std::vector<unsigned char>(bytes, bytes + size), doc});
        }
    }
    eFS::freeBuffer(data);
    return doc;
}

void dropDocument(eXmlDocument* doc)
{
    std::lock_guard<std::mutex> hold(parsedFiles().lock);
    doc->release();
}

struct DocumentHold
{
    eXmlDocument* doc;
    ~DocumentHold() { dropDocument(doc); }
};
} // namespace

eXmlDeserializer::ParsedFileScope::ParsedFileScope()
{
    ParsedFiles& p = parsedFiles();
    std::lock_guard<std::mutex> hold(p.lock);
    ++p.scopes;
}

eXmlDeserializer::ParsedFileScope::~ParsedFileScope()
{
    ParsedFiles& p = parsedFiles();
    std::lock_guard<std::mutex> hold(p.lock);
    if (--p.scopes > 0)
        return;
    for (ParsedFile& f : p.files)
        f.doc->release();
    p.files.clear();
}

int eXmlDeserializer::parsedFilesKept()
{
    ParsedFiles& p = parsedFiles();
    std::lock_guard<std::mutex> hold(p.lock);
    return int(p.files.size());
}

long long eXmlDeserializer::parsesSaved()
{
    ParsedFiles& p = parsedFiles();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.saved;
}

eRef<eRefCounter> eXmlDeserializer::loadFromFile(eString fileName, const eTypeInfo* base)
{
    const DocumentHold held{takeDocument(fileName)};
    eXmlDocument* doc = held.doc;
    eXmlNode* root = doc->getRoot();
    if (!root)
    {
        cerrorf("FATAL: xml syntax error in file '%s'.", fileName.c_str());
        return nullptr;
    }
    eString type = getPropChecked(root, "type");
    if (type.length() == 0 && base)
        type = base->name;
    return loadFromXml(root, type, base);
}

eRef<eRefCounter> eXmlDeserializer::loadFromText(eString fileName, const void* data, size_t size,
                                                 const eTypeInfo* base)
{
    eRef<eXmlDocument> doc = new eXmlDocument();
    doc->load(fileName, data, size, kEncoding);
    eXmlNode* root = doc->getRoot();
    if (!root)
    {
        cerrorf("FATAL: xml syntax error in file '%s'.", fileName.c_str());
        return nullptr;
    }
    eString type = getPropChecked(root, "type");
    if (type.length() == 0 && base)
        type = base->name;
    return loadFromXml(root, type, base);
}

eRef<eRefCounter> eXmlDeserializer::loadFromXml(eXmlNode* node, eString typeName, const eTypeInfo* base)
{
    Nesting nesting(_LoadFromXmlDepth);
    if (nesting.tooDeep())
    {
        cerrorf("Recursion too deep - probably circular dependency.");
        return nullptr;
    }
    State st;
    Loader loader(st);
    eRef<eRefCounter> obj = node ? loader.buildObject(typeName, base, node, true) : eRef<eRefCounter>();
    if (obj)
    {
        loader.finish(obj);
        postEditTree(obj);
    }
    return obj;
}

bool eXmlDeserializer::loadContentFromXmlNode(eRefCounter* obj, eXmlNode* node)
{
    if (!obj || !node)
        return false;
    Nesting nesting(_LoadContentDepth);
    if (nesting.tooDeep())
    {
        cerrorf("Recursion too deep - probably circular dependency.");
        return false;
    }
    Hold hold(obj);
    State st;
    Loader loader(st);
    loader.applyChildren(obj, node, true);
    loader.finish(obj);
    postEditTree(obj);
    return true;
}

bool eXmlDeserializer::checkNode(eXmlNode* node, const char* tag)
{
    if (node && equalsText(node->name, tag))
        return true;
    cerrorf("FATAL: Tag '%s' expected. Found '%s'.", tag, node ? node->name.c_str() : "<null>");
    return false;
}

eString eXmlDeserializer::getPropChecked(eXmlNode* node, const char* name)
{
    // Compared as they stand: no string is made of the name for each lookup.
    const size_t n = std::strlen(name);
    for (const eXmlProp* p = node->getFirstProp(); p; p = p->next)
        if (size_t(p->name.length()) == n && std::memcmp(p->name.c_str(), name, n) == 0)
            return p->value;
    warningf("Warning: property '%s' not defined at node '%s'.", name, node->name.c_str());
    return eString();
}

const eTypeInfo* eXmlDeserializer::lookupType(const eString& name, const eTypeInfo* base)
{
    if (name.length() == 0)
    {
        cerrorf("FATAL: object type has empty name.");
        return nullptr;
    }
    const eTypeInfo* t = eTypeInfo::getTypeInfoByName(name.c_str());
    if (!t)
    {
        cerrorf("FATAL: Type '%s' not registered.", name.c_str());
        return nullptr;
    }
    if (t->flags & TYPE_ABSTRACT)
    {
        cerrorf("FATAL: Type '%s' is now abstract.", name.c_str());
        return nullptr;
    }
    if (base && !t->isSpecializationOf(base))
    {
        cerrorf("FATAL: Type '%s' not derived from '%s'.", name.c_str(), nameOf(base));
        return nullptr;
    }
    return t;
}

eINgEnumDesc* eXmlDeserializer::lookupEnum(const eString& name)
{
    if (name.length() == 0)
    {
        cerrorf("FATAL: object type has empty name.");
        return nullptr;
    }
    eINgEnumDesc* e = getEnumDescByName(name);
    if (!e)
        cerrorf("FATAL: Enum '%s' not registered.", name.c_str());
    return e;
}

int eXmlDeserializer::convertStringToPropType(eString text)
{
    int array = 0;
    int n = text.length();
    if (n > 2 && text.c_str()[n - 2] == '[' && text.c_str()[n - 1] == ']')
    {
        text = text.left(n - 2);
        array = PT_ARRAY;
    }
    for (int t = 0; t < 16; ++t)
        if (equalsText(text, g_propTypesDescs[t].name))
            return t == PT_VOID ? 0 : t + array;
    cerrorf("Type '%s' not found.", text.c_str());
    return 0;
}

bool eXmlDeserializer::toBool(const eString& v)
{
    return equalsText(v, "1");
}

int eXmlDeserializer::toInt(const eString& v)
{
    // As atoi reads it, but wrapping to 32 bits instead of overflowing.
    const char* s = v.c_str();
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    unsigned int value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value * 10u + unsigned(*s - '0');
    return int(negative ? 0u - value : value);
}

float eXmlDeserializer::toFloat(const eString& v)
{
    return std::strtof(v.c_str(), nullptr);
}

ePoint2 eXmlDeserializer::toPoint2(const eString& v)
{
    float f[4] = {0, 0, 0, 0};
    scanFloats(v, f, 2);
    return ePoint2(f[0], f[1]);
}

ePoint3 eXmlDeserializer::toPoint3(const eString& v)
{
    float f[4] = {0, 0, 0, 0};
    scanFloats(v, f, 3);
    return ePoint3(f[0], f[1], f[2]);
}

ePoint4 eXmlDeserializer::toPoint4(const eString& v)
{
    float f[4] = {0, 0, 0, 0};
    scanFloats(v, f, 4);
    return ePoint4(f[0], f[1], f[2], f[3]);
}

eQuat eXmlDeserializer::toQuat(const eString& v)
{
    float f[4] = {0, 0, 0, 1};
    scanFloats(v, f, 4);
    return eQuat(f[0], f[1], f[2], f[3]);
}
