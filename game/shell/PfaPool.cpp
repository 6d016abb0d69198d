/*
 * Reads named persistent floats from script definitions into ePfaPool tables, and wraps single
 * floats as Float objects through ePersistentFloatRef. load or loadText empties a table, then
 * collect fills it with the definitions that bear the table's prefix. The tables map names to ids,
 * while the running values live in theGame: postEdit pushes a table's values there, and
 * ePersistentFloatRef fetches its value before handling a message and stores it afterwards. The
 * same class takes the command-line options that set defaults.
 */
#include "game/shell/PfaPool.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/shell/LevelList.h"
#include "engine/compiler/ParseContext.h"
#include "engine/compiler/Preprocessor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

eTypeInfo ePfaPool::_TypeInfo("ePfaPool", 0x9062013, &eRefCounter::_TypeInfo, &ePfaPool::newObject, &eObject::handler,
                              TYPE_CLASS, nullptr, 0);
// Objects in one source file are initialised in order of definition, so _TypeInfo is built before
// it is registered here and before the two tables below hand its address to their extenders.
unsigned int ePfaPool_ClassID = eTypeInfo::registerTypeInfo(&ePfaPool::_TypeInfo);

E_TYPE_IMPL(ePersistentFloatRef, Float, 0xEEEF70A7, TYPE_CLASS, ePersistentFloatRef::handler, nullptr, 0)

const char* const ePfaPool::WRONG_ACTOR_NAME = "???";

// The two tables live the whole run; the level list fills them once.
ePfaPool thePfaPool("PFA_", true);
// The false keeps these entries out of the extender: they can be looked up but are not exposed as
// properties.
ePfaPool theAidPool("AID_", false);

namespace
{
const char* const kNameFile = "scripts\\persistent_floats.def";

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}
} // namespace

eObject* ePfaPool::newObject()
{
    return new ePfaPool();
}

ePfaPool::ePfaPool() { extender.init(&_TypeInfo); }

ePfaPool::ePfaPool(const char* prefix_, bool expose) : prefix(prefix_), exposeProperties(expose ? 1 : 0)
{
    extender.init(&_TypeInfo);
}

ePfaPool::~ePfaPool() = default;

// Can be called again: the count and the extender's properties are reset before the file is looked
// for, so nothing of an earlier load stays reachable.
void ePfaPool::load()
{
    count = 0;
    extender.init(&_TypeInfo);
    extender.setNumProps(0);
    // A disc without names leaves the tables empty.
    if (!eFS::fileExists(kNameFile))
    {
        informationf("INFO: %s not found; persistent floats have no names.\n", kNameFile);
        return;
    }
    ParseContext context;
    Preprocessor pp(&context, kNameFile);
    collect(pp);
}

// Does the same as load for a text already in memory, with name in place of the file's path.
void ePfaPool::loadText(const char* name, const char* text, long long size)
{
    count = 0;
    extender.init(&_TypeInfo);
    extender.setNumProps(0);
    ParseContext context;
    Preprocessor pp(&context, name, text, size);
    collect(pp);
}

void ePfaPool::collect(Preprocessor& pp)
{
    // The file holds only definitions: the first other token is reported,
    // the rest skipped.
    bool reported = false;
    YYSTYPE value;
    yyltype loc;
    // The text is read to its end, where getToken answers 0, before the definitions are used
    // below.
    while (pp.getToken(value, loc) != 0)
        if (!reported)
        {
            cerrorf("Code not expected in '%s'.", pp.getName());
            reported = true;
        }

    const size_t prefixLength = std::strlen(prefix);
    for (int d = 0; d < pp.definitions.count; ++d)
    {
        const Definition& def = pp.definitions[d];
        const char* name = def.name.c_str();
        // Keeps only integer literals whose name goes on after the prefix. With "PFA_", a
        // definition PFA_hasKey with the value 12 becomes the entry "hasKey" with id 12, while a
        // bare PFA_ is passed over.
        if (std::strncmp(name, prefix, prefixLength) != 0 || std::strlen(name) <= prefixLength ||
            def.token.token != I_LTRL)
            continue;
        if (count >= MAX_ENTRIES)
        {
            cerrorf("ePfaPool: Too many entries for prefix '%s'. Increase MAX_ENTRIES (%i).", prefix,
                    int(MAX_ENTRIES));
            continue;
        }
        PfaEntry& e = entries[count++];
        e.name = eString(name + prefixLength);
        e.id = def.token.value.i;
        e.value = 0.0f;
        e.boolValue = 0;
        if (exposeProperties)
        {
            // The property count grows first, so that slot count - 1 exists when it is set. The
            // property points into the entry itself, so an edit lands in value or boolValue, where
            // postEdit picks it up.
            extender.setNumProps(count);
            if (isBooleanByName(e.name.c_str()))
                extender.setFieldAt(count - 1, e.name.c_str(), PT_BOOL, &e.boolValue);
            else
                extender.setFieldAt(count - 1, e.name.c_str(), PT_FLOAT, reinterpret_cast<unsigned char*>(&e.value));
        }
    }
}

// The id goes through unsigned int so that a negative one is not sign-extended where long has 64
// bits: -1 is compared as 4294967295. If several names share an id, the first one is given.
eString ePfaPool::getNameById(unsigned long id) const
{
    for (int i = 0; i < count; ++i)
        if ((unsigned long)(unsigned int)entries[i].id == id)
            return entries[i].name;
    return eString(WRONG_ACTOR_NAME);
}

// A name is boolean when one of the four words starts it and no lower-case letter follows:
// "isOpen", "is_open" and "has2" are, "island" and "candle" are not. collect and postEdit both ask
// this, so the field exposed is the field written back.
bool ePfaPool::isBooleanByName(const char* name)
{
    if (!name)
        return false;
    for (const char* word : {"can", "has", "was", "is"})
    {
        const size_t n = std::strlen(word);
        // The end of the name counts as not lower case.
        if (std::strncmp(name, word, n) == 0 && !isLower(name[n]))
            return true;
    }
    return false;
}

eString ePfaPool::getIthName(unsigned long i) const
{
    return i < (unsigned long)count ? entries[i].name : eString(WRONG_ACTOR_NAME);
}

// An index past the end gives -1. The index is unsigned, so a negative argument turns into a huge
// one and is refused too.
int ePfaPool::getIthValue(unsigned long i) const
{
    return i < (unsigned long)count ? entries[i].id : -1;
}

// Writes every entry of the table, edited or not, and turns booleans into 1.0 or 0.0. Where two
// names share an id, the later entry's value stands.
bool ePfaPool::postEdit()
{
    for (int i = 0; i < count; ++i)
    {
        const PfaEntry& e = entries[i];
        const float v = isBooleanByName(e.name.c_str()) ? (e.boolValue ? 1.0f : 0.0f) : e.value;
        theGame.setPersistentFloat(e.id, v);
    }
    return eRefCounter::postEdit();
}

// ---------------------------------------------------------------------------
// ePersistentFloatRef

namespace
{
// "-setpf<i>=<v>" and "-setpb<i>": the index as a C integer (decimal, octal
// or hexadecimal), only 0 to 255.
void parseIndexOption(const eString& option, const char* rest, bool withValue, long& index, float& value)
{
    char* end = nullptr;
    // strtol and strtof set errno on a range error but never clear it, so an old ERANGE would
    // otherwise fail the test below.
    errno = 0;
    // Base 0 lets the prefix choose the radix: "16", "020" and "0x10" all give 16. For
    // "-setpf0x10=2.5", end then stands on the '=' and 2.5 is read after it.
    index = std::strtol(rest, &end, 0);
    bool parsed = end != rest;
    if (parsed && withValue)
    {
        parsed = *end == '=';
        if (parsed)
        {
            const char* v = end + 1;
            value = std::strtof(v, &end);
            parsed = end != v;
        }
    }
    if (!parsed)
        errorf("unable to parse %s", option.c_str());
    if (index < 0 || index > 255 || errno == ERANGE)
        errorf("%s: ID <%li> out of range. Valid range is [0..%i>", option.c_str(), index, 256);
}

// Answers 1 when the option was taken and -1 when it is not one of the two. Both names have six
// characters, hence the offset of 6.
int takeOption(const eString& option)
{
    long index = 0;
    float value = 0.0f;
    if (option.startsWith("-setpf"))
    {
        parseIndexOption(option, option.c_str() + 6, true, index, value);
        theGame.setDefaultFloat(int(index), value);
        dprintf("setpf #%li = %g\n", index, double(value));
        return 1;
    }
    if (option.startsWith("-setpb"))
    {
        parseIndexOption(option, option.c_str() + 6, false, index, value);
        theGame.setDefaultBool(int(index));
        dprintf("setpb #%li = 1\n", index);
        return 1;
    }
    return -1;
}
} // namespace

ePersistentFloatRef::ePersistentFloatRef() = default;

void ePersistentFloatRef::checkID()
{
    // As an unsigned number a negative ID is far above 255, so one comparison covers both ends of
    // the range.
    if ((unsigned int)ID > 255)
        error("ID <%i> out of range. Valid range is [0..%i>", ID, 256);
}

float ePersistentFloatRef::syncDataFromPool()
{
    checkID();
    value = theGame.getPersistentFloat(ID);
    return value;
}

float ePersistentFloatRef::get()
{
    return syncDataFromPool();
}

void ePersistentFloatRef::writeDataToPool()
{
    checkID();
    theGame.setPersistentFloat(ID, value);
}

// Fetches first, so that Float answers from the game's current number and not from the last one
// held here.
int ePersistentFloatRef::getStatus(const eString& name, eObject* argument)
{
    syncDataFromPool();
    return Float::getStatus(name, argument);
}

int ePersistentFloatRef::handler(eObject* self, eMsg* msg)
{
    // Without an object the message concerns the class: options are parsed and the ID property is
    // listed by its offset. An "enum" message still goes on to Float afterwards.
    if (!self)
    {
        if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
        {
            eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
            if (v && v->instanceOf(&eString2::_TypeInfo))
                return takeOption(static_cast<eString2*>(v)->value);
            return -1;
        }
        if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
            static_cast<eEnumMsg*>(msg)->enumAutoIProp3("ID", E_OFFSETOF(ePersistentFloatRef, ID), 0);
        return Float::handler(self, msg);
    }
    ePersistentFloatRef* ref = static_cast<ePersistentFloatRef*>(self);
    // Float works on the local value, so it is fetched before and stored after. An answer of -1
    // skips the store and leaves the game's number alone.
    ref->syncDataFromPool();
    const int answer = Float::handler(self, msg);
    if (answer != -1)
        ref->writeDataToPool();
    return answer;
}
