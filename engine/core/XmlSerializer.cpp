/*
 * Turns a reflected object graph into XML text by walking the property records of each object's
 * class. A table built from the root first gives the objects a path, then writeObject,
 * writeProperty and valueOf call one another down the graph: valueOf hands back an object that
 * must be nested, and writeProperty gives it to writeObject one level deeper. All of them append
 * to one output string, so the order of the calls is the order of the document. Values equal to
 * those of a newly made object of the same class are left out.
 */
#include "engine/core/XmlSerializer.h"

#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/core/WeakPtrTable.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

// The paths are complete before the first line is written, so a weak pointer can name an object
// that appears later in the document.
class Writer
{
public:
    explicit Writer(eRefCounter* root)
    {
        table.setRoot(root);
        for (const eWeakPtrTable::Entry& e : table.entries)
            paths.emplace(e.object, e.path.c_str()); // the first route wins
    }

    void writeObject(eRefCounter* obj, int depth);
    std::string out;

private:
    // Two spaces per level, so depth 3 gives six.
    void indent(int depth) { out.append(size_t(depth) * 2, ' '); }
    void attribute(const char* name, const std::string& value);
    void writeProperty(eRefCounter* obj, const ePropDesc& d, int depth);
    // The value text of one item; objects written by class also get their
    // properties as children (nested true).
    std::string valueOf(int type, const ePropDesc& d, const unsigned char* at, eRefCounter*& nested);

    eWeakPtrTable table;
    std::unordered_map<const eRefCounter*, std::string> paths;
};

// Makes a byte string fit for a quoted attribute. Bytes from 0x80 up pass unchanged, since the
// text is already in the document's code page.
std::string escaped(const char* s)
{
    std::string r;
    for (; *s; ++s)
    {
        const unsigned char c = static_cast<unsigned char>(*s);
        switch (c)
        {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            // Control characters become numeric references, a line feed for example "&#10;".
            // Written raw inside an attribute, a tab or line end would be read back as a space.
            if (c < 0x20)
            {
                char buf[8];
                std::snprintf(buf, sizeof buf, "&#%u;", unsigned(c));
                r += buf;
            }
            else
                r += char(c);
        }
    }
    return r;
}

// Joins n consecutive floats with commas. Nine significant digits identify any 32-bit float, so
// 0.1f is written as 0.100000001 and reads back as the same bits.
std::string floats(const float* f, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", double(f[i]));
        if (i)
            r += ',';
        r += buf;
    }
    return r;
}

// Copies the bytes out rather than casting the pointer, so the address needs no particular
// alignment. T must be a type that may be copied as raw bytes.
template <class T>
T readAt(const unsigned char* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Only the value is escaped, so the name must be plain text already.
void Writer::attribute(const char* name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += escaped(value.c_str());
    out += '"';
}

// The type passed in is the base type without the array flag, and at points to the field or to one
// array item; d only supplies the enumeration and the class argument. nested is cleared first, so
// callers may pass an uninitialised pointer.
std::string Writer::valueOf(int type, const ePropDesc& d, const unsigned char* at, eRefCounter*& nested)
{
    nested = nullptr;
    switch (type)
    {
    case PT_BOOL:
        return *at ? "1" : "0";
    case PT_INT:
        return std::to_string(readAt<int>(at));
    case PT_ENUM:
    {
        // The first name with this value is used. A number that has no name is written in digits,
        // so it is not lost.
        const int v = readAt<int>(at);
        if (const eINgEnumDesc* e = d.getEnumDesc())
            for (int i = 0; i < e->getNumValues(); ++i)
                if (e->getIthValue((unsigned long)i) == v)
                    return e->getIthName((unsigned long)i).c_str();
        return std::to_string(v);
    }
    case PT_FLOAT:
        return floats(reinterpret_cast<const float*>(at), 1);
    case PT_FLOAT2:
    {
        const ePoint2 p = readAt<ePoint2>(at);
        return floats(&p.x, 2);
    }
    case PT_FLOAT3:
    case PT_COLOR3F:
    {
        const ePoint3 p = readAt<ePoint3>(at);
        return floats(&p.x, 3);
    }
    case PT_FLOAT4:
    case PT_QUAT:
    {
        const ePoint4 p = readAt<ePoint4>(at);
        return floats(&p.x, 4);
    }
    case PT_STRING:
        return reinterpret_cast<const eString*>(at)->c_str();
    case PT_OBJECTREF:
    {
        eRefCounter* o = reinterpret_cast<const eRef<eRefCounter>*>(at)->get();
        if (!o)
            return "null";
        // An object whose class has a file handler is written as its file name, and its properties
        // are not nested. Without a getter or with an empty name it reads "null".
        if (const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(d.getClassArg()))
        {
            if (h->fileNameGetter)
            {
                const eString& name = (o->*(h->fileNameGetter))();
                if (name.length() > 0)
                    return name.c_str();
            }
            return "null";
        }
        nested = o;
        return o->getType()->name;
    }
    case PT_WEAKPTR:
    {
        // The pointer is only used as a key here and is not followed. A target that has no path
        // from the root is written as "null".
        eRefCounter* o = readAt<eRefCounter*>(at);
        auto it = o ? paths.find(o) : paths.end();
        return it == paths.end() ? "null" : it->second;
    }
    default:
        return "";
    }
}

void Writer::writeProperty(eRefCounter* obj, const ePropDesc& d, int depth)
{
    const int base = propBaseType(d.type);
    unsigned char* field = d.addressIn(obj);
    indent(depth);
    out += "<property";
    attribute("name", d.name.c_str());
    if (propIsArray(d.type))
    {
        attribute("type", std::string(g_propTypesDescs[base].name) + "[]");
        // The element type is not known here, so the array is viewed as one of bytes and only its
        // count and start are used. The count is in elements and the step comes from the type
        // table: with a size of 12, item 2 starts at byte 24.
        const eArray<unsigned char>* a = reinterpret_cast<const eArray<unsigned char>*>(field);
        if (a->count == 0)
        {
            out += "/>\n";
            return;
        }
        out += ">\n";
        const int size = g_propTypesDescs[base].size;
        for (int i = 0; i < a->count; ++i)
        {
            eRefCounter* nested;
            std::string v = valueOf(base, d, a->items + size_t(i) * size_t(size), nested);
            indent(depth + 1);
            out += "<item";
            attribute("value", v);
            if (nested)
            {
                out += ">\n";
                writeObject(nested, depth + 2);
                indent(depth + 1);
                out += "</item>\n";
            }
            else
                out += "/>\n";
        }
        indent(depth);
        out += "</property>\n";
        return;
    }
    attribute("type", g_propTypesDescs[base].name);
    eRefCounter* nested;
    // valueOf sets nested while the value attribute is being written, so the choice between a
    // closed tag and a nested body has to come after this line.
    attribute("value", valueOf(base, d, field, nested));
    if (!nested)
    {
        out += "/>\n";
        return;
    }
    out += ">\n";
    writeObject(nested, depth + 1);
    indent(depth);
    out += "</property>\n";
}

// True when the field holds what a fresh object of the class holds, so that
// the file need not say it: plain values compared byte for byte, strings by
// text; references and arrays are written whenever they hold anything.
bool isDefault(const ePropDesc& d, eRefCounter* obj, eRefCounter* fresh)
{
    const int base = propBaseType(d.type);
    const unsigned char* at = d.addressIn(obj);
    if (propIsArray(d.type))
        return reinterpret_cast<const eArray<unsigned char>*>(at)->count == 0;
    if (base == PT_OBJECTREF || base == PT_WEAKPTR)
        return readAt<void*>(at) == nullptr;
    // Without an object to compare with, every remaining plain value is written.
    if (!fresh)
        return false;
    const unsigned char* was = d.addressIn(fresh);
    if (base == PT_STRING)
        return *reinterpret_cast<const eString*>(at) == *reinterpret_cast<const eString*>(was);
    // Any non-zero byte is written as 1, so bytes 1 and 2 count as the same value.
    if (base == PT_BOOL)
        return (*at != 0) == (*was != 0);
    // Comparing bytes is stricter than comparing floats: -0.0 differs from a default of 0.0 and is
    // written.
    return std::memcmp(at, was, size_t(g_propTypesDescs[base].size)) == 0;
}

// Writes the properties of obj, not a tag of its own; the caller has opened the enclosing element.
// An object reached through two references by class is written out in both places.
void Writer::writeObject(eRefCounter* obj, int depth)
{
    // What a fresh object of the class holds need not be written.
    // (A class that extends its type record per object keeps the class's
    // name and id in it.)
    const eTypeInfo* t = obj->getType();
    eObject* made = t->factory ? t->factory() : nullptr;
    eRef<eRefCounter> fresh;
    // The factory may make an object of another class, whose values would be the wrong defaults,
    // so id and name must both match. An accepted object is owned by fresh and released at the
    // end; a rejected one is deleted at once.
    if (made && made->getType()->UID == t->UID && std::strcmp(made->getType()->name, t->name) == 0 &&
        made->instanceOf(&eRefCounter::_TypeInfo))
        fresh = static_cast<eRefCounter*>(made);
    else
        delete made;
    // Base classes first, as a reader of the file expects them; a field
    // hidden by a subclass's of the same name is written once, as that one.
    std::vector<const eTypeInfo*> chain;
    for (const eTypeInfo* t = obj->getType(); t; t = t->parent)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (int i = 0; i < (*it)->propertyCount; ++i)
        {
            const ePropDesc& d = (*it)->properties[i];
            // These tests come before isDefault, which reads memory through the descriptor.
            if (d.kind != PROP_FIELD || d.location || !propCarriesValue(propBaseType(d.type)))
                continue;
            if (ePropDesc::getFieldByName(obj, d.name.c_str()) != &d)
                continue;
            if (isDefault(d, obj, fresh))
                continue;
            writeProperty(obj, d, depth);
        }
}

} // namespace

// The root must not be null. Strings are copied byte for byte under the declared encoding, so they
// have to be in that code page already.
std::string eXmlSerializer::toText(eRefCounter* root)
{
    Writer w(root);
    w.out = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"";
    w.out += escaped(root->getType()->name);
    w.out += "\">\n";
    w.writeObject(root, 1);
    w.out += "</object>\n";
    return w.out;
}
