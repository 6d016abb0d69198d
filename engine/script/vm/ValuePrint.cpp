/*
 * Writes script values, objects and gadget properties to the log as text. The small out helpers
 * format one piece each; the print functions wrap them in a logging check and a flush, and the
 * print_v ones add a marked line of their own. printR() walks arrays and script instances
 * recursively, carrying the chain of objects being printed so that a cycle ends. Property dumps
 * work the other way round: dumpProps() sends an enumeration message to the gadget's handler, and
 * the message's callbacks read and log each property they are told of.
 */
#include "engine/script/vm/ValuePrint.h"
#include "engine/core/Log.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/scene/Node.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

E_TYPE_IMPL(PropDumper, Gadget, 0x07EA1235, TYPE_CLASS, PropDumper::handler, nullptr, 0)
E_TYPE_IMPL(MsgDumper, Gadget, 0x07EA1005, TYPE_CLASS, eObject::handler, nullptr, 0)

namespace
{
// Whether the dump's last output ended its line; it lives as long as the
// program.
struct ValuePrintState
{
    bool _isLineEnded = true;
};
ValuePrintState g_valuePrint;
} // namespace

namespace
{
bool printing() { return theGlobalSettings.isLogging(); }

// The console: plain text, no colours on the host.
void out(const char* s) { logWrite(s); }

void outf(float v)
{
    // %g keeps six significant digits, so 0.5 prints as 0.5 and 1234567 as 1.23457e+06; the buffer
    // holds the longest such form.
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    out(b);
}

void outi(int v)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
    char b[16];
    std::snprintf(b, sizeof b, "%i", v);
    out(b);
}

void outVec(const float* v, int n)
{
    out("(");
    for (int i = 0; i < n; ++i)
    {
        if (i)
            out(", ");
        outf(v[i]);
    }
    out(")");
}

// Prints a quaternion (x, y, z, w) as ((axis), degrees). The length of the vector part scales the
// axis to unit length, and the angle is twice the arc cosine of w.
void outQ(const float* q)
{
    float s = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    float axis[3] = {0.0f, 0.0f, 1.0f};
    int angle = 0;
    // With a vector part this short the division would blow up or be meaningless, so the default z
    // axis and angle 0 stay: the identity prints as ((0, 0, 1), 0).
    if (s > 0.000001f)
    {
        axis[0] = q[0] / s;
        axis[1] = q[1] / s;
        axis[2] = q[2] / s;
        // A quaternion that is not of unit length can carry |w| > 1.
        float w = std::max(-1.0f, std::min(1.0f, q[3]));
        // Counts the angle in units of 65536 to the full turn, 10430.378 to the radian. The half
        // angle is truncated before doubling, so the result is even: w = 0.5 gives 10922, then
        // 21844, which the factor 360/65536 below turns into 119.993 degrees.
        angle = 2 * int(std::trunc(std::acos(w) * 10430.378f));
    }
    out("(");
    outVec(axis, 3);
    out(", ");
    outf(float(angle) * 0.0054931640625f);
    out(")");
}

void outPl(const float* v)
{
    outVec(v, 3);
    out("  ");
    outf(v[3]);
}

void outText(const void* buffer, bool wide)
{
    // A null buffer is printed as nothing, so a null text value shows as a bare pair of quotes.
    if (!buffer)
        return;
    if (wide)
    {
        // The log takes narrow text only, so the characters go through a temporary wide string
        // that converts them.
        auto* b = static_cast<const eStringW::StringBuffer*>(buffer);
        eStringW w;
        w.create(b->chars(), b->length);
        out(w.toString().c_str());
    }
    else
        out(static_cast<const eString::StringBuffer*>(buffer)->chars());
}

// One value of kind code at cells c; false for a kind with no value form.
void outValue(int code, const Cell* c)
{
    // Gathers the cells' floats into one contiguous run, since the vector printers index plain
    // floats. At least one cell is read and at most four, whatever width the kind reports.
    float f[4];
    for (int i = 0; i < 4 && i < std::max(1, typeWidth(code)); ++i)
        f[i] = c[i].f;
    switch (code)
    {
    case T_BOOL:
        out(c->i ? "true" : "false");
        break;
    case T_BYTE:
    case T_SHORT:
    case T_INT:
        outi(c->i);
        break;
    case T_FLOAT:
        outf(c->f);
        break;
    case T_STR:
    case T_WSTR:
        out("\"");
        outText(c->p, code == T_WSTR);
        out("\"");
        break;
    case T_VEC2F:
    case T_PT2F:
        outVec(f, 2);
        break;
    case T_VEC3F:
    case T_PT3F:
        outVec(f, 3);
        break;
    case T_VEC4F:
        outVec(f, 4);
        break;
    case T_PLANEF:
        outPl(f);
        break;
    case T_LINEF:
        outVec(f, 3);
        break;
    case T_QUATF:
        outQ(f);
        break;
    // Other kinds print nothing, leaving just the text the caller puts around the value.
    default:
        break;
    }
}

void indentBy(int n)
{
    for (int i = 0; i < n; ++i)
        out(" ");
}

void begin()
{
    if (g_valuePrint._isLineEnded)
        g_valuePrint._isLineEnded = false; // the colour switch: none on the host
}

void end() { std::fflush(stdout); }
} // namespace

// The return leaves the function that uses the macro, so with logging off the body is never
// evaluated and the line state stays as it was. It fits void functions only.
#define E_PRINT(body)                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!printing())                                                                                               \
            return;                                                                                                    \
        begin();                                                                                                       \
        body;                                                                                                          \
        end();                                                                                                         \
    } while (0)

void printF(float v) { E_PRINT(outf(v)); }
void printI(int v) { E_PRINT(outi(v)); }
void printZ(bool v) { E_PRINT(out(v ? "true" : "false")); }
void printT(const eString& s) { E_PRINT(out(s.c_str())); }
void printW(const eStringW& s) { E_PRINT(out(s.toString().c_str())); }
void printV2(const float* v) { E_PRINT(outVec(v, 2)); }
void printP2(const float* v) { E_PRINT(outVec(v, 2)); }
void printV3(const float* v) { E_PRINT(outVec(v, 3)); }
void printV4(const float* v) { E_PRINT(outVec(v, 4)); }
void printPl(const float* v) { E_PRINT(outPl(v)); }
// Only the first three floats of a line are shown, as in outValue().
void printLn(const float* v) { E_PRINT(outVec(v, 3)); }
void printQ(const float* q) { E_PRINT(outQ(q)); }

void printNL()
{
    if (!printing())
        return;
    out("\n");
    std::fflush(stdout);
    // Only a newline printed here marks the line as ended; begin() clears the mark at the next
    // value.
    g_valuePrint._isLineEnded = true;
}

// Writes a complete line, prefix to newline, in one go. It leaves the line-ended mark alone, so a
// trace between two prints does not change what begin() sees.
#define E_TRACE(body)                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!printing())                                                                                               \
            return;                                                                                                    \
        out("** ");                                                                                                    \
        body;                                                                                                          \
        out("\n");                                                                                                     \
        std::fflush(stdout);                                                                                           \
    } while (0)

void print_vf(float v) { E_TRACE(outf(v)); }
void print_vi(int v) { E_TRACE(outi(v)); }
void print_vz(bool v) { E_TRACE(out(v ? "true" : "false")); }
void print_vs(const eString& s) { E_TRACE(out(s.c_str())); }
void print_vw(const eStringW& s) { E_TRACE(out(s.toString().c_str())); }

void printR(eRefCounter* obj)
{
    if (printing())
    {
        begin();
        eArray<eRefCounter*> path;
        printR(obj, 0, path);
    }
    // Outside the logging check on purpose: the call uses up the caller's reference whether or not
    // anything is printed, and skipping it would leak the object when logging is off.
    unRefObject(obj);
}

// Prints obj nested at the given indent without touching its reference count. path holds the
// objects now being printed, outermost first. An object found there contains itself and is cut
// short; one that merely appears twice side by side is printed in full both times, because it
// leaves path when its own print ends.
void printR(eRefCounter* obj, int indent, eArray<eRefCounter*>& path)
{
    if (!obj)
    {
        out("<null>");
        return;
    }
    if (path.find(obj) >= 0)
    {
        out("<skipping already dumped object>");
        return;
    }
    path.add(obj);
    // Arrays of values and of references print their elements; any other
    // script object (a list) only names its type.
    int code = T_INT;
    if (obj->instanceOf(&TArray::_TypeInfo))
    {
        const TArray* a = static_cast<TArray*>(obj);
        const ExtType* elem = a->arrayType ? a->arrayType->_elemType : nullptr;
        // An array without a known element type is read as plain ints.
        code = elem ? elem->_type : T_INT;
    }
    // An array whose element code lies past T_ARRAY fails this test and falls to the TObject
    // branch, which only names its type.
    if (obj->instanceOf(&TArray::_TypeInfo) && code <= T_ARRAY)
    {
        TArray* a = static_cast<TArray*>(obj);
        // These codes mark cells that hold object pointers. They recurse with one line per
        // element, and null elements show as <null>.
        if (code == T_REF || code == T_ARRAY || (code >= T_GADGET && code <= T_OBJECT))
        {
            out("{\n");
            for (int i = 0; i < a->length(); ++i)
            {
                indentBy(indent + 4);
                out("#");
                outi(i);
                out(": ");
                printR(cellObj(a->data[i]), indent + 4, path);
                out("\n");
            }
            indentBy(indent);
            out("}");
        }
        else
        {
            // Elements lie w cells apart, so with a width of 3 element 2 starts at cell 6. The
            // minimum of 1 keeps the step from being zero.
            int w = std::max(1, typeWidth(code));
            out("{");
            for (int i = 0; i < a->length(); ++i)
            {
                if (i)
                    out(", ");
                // An element kind past T_QUATF contributes only its separator.
                if (code <= T_QUATF)
                    outValue(code, a->data + i * w);
            }
            out("}");
        }
    }
    else if (obj->instanceOf(&TObject::_TypeInfo))
    {
        const ExtType* t = static_cast<TObject*>(obj)->getScriptType();
        out(" unsupported type: ");
        out(t ? t->toString().c_str() : "???");
        out("\n");
    }
    else if (ScriptInstance::cast(obj))
    {
        ScriptInstance* a = static_cast<ScriptInstance*>(obj);
        // The node's own description is added only when it has a parent; otherwise the output
        // starts with the script name.
        if (a->getParent())
        {
            out(a->toString().c_str());
            out(", script: ");
        }
        Script* s = a->script;
        out(s ? s->getName().c_str() : "<none>");
        out("{\n");
        if (s)
            for (const FieldDesc& f : s->fields)
            {
                indentBy(indent + 4);
                // Field names are indexes into the scripts' shared string pool; one outside the
                // pool prints as a question mark.
                out(f.name >= 0 && f.name < Script::_stringPool.length() ? Script::_stringPool[f.name].c_str() : "?");
                out(" = ");
                int code = f.type ? f.type->_type : T_INT;
                int w = s->fieldWidth(f);
                // The whole value must lie inside the instance's cells: a field at cell 4 with
                // width 3 needs at least 7. A field that does not fit keeps its name and gets no
                // value.
                if (f.firstCell >= 0 && f.firstCell + w <= a->fields.length())
                {
                    const Cell* c = a->fields.table() + f.firstCell;
                    if (code == T_REF || code == T_ARRAY || (code >= T_GADGET && code <= T_OBJECT))
                        printR(cellObj(*c), indent + 4, path);
                    else
                        outValue(code, c);
                }
                out("\n");
            }
        indentBy(indent);
        out("}");
    }
    else
        out(obj->toString().c_str());
    // Matches the add above. The two early returns come before that add, so path is balanced on
    // each way out.
    path.pop();
    std::fflush(stdout);
}

// --- Property dumps ------------------------------------------------------------------

namespace
{
// Receives a gadget's property enumeration and logs the current value of each property. A property
// is read from the gadget's memory at the byte offset the callback is given; offsets of 1 or less
// are skipped. The default values passed along are ignored.
class PropDumperEnumMsg : public eEnumMsg
{
public:
    explicit PropDumperEnumMsg(Gadget* g) : gadget(g) {}

    void enumAutoBProp3(const char* n, int offset, bool) override
    {
        if (offset > 1)
            line("bool", n, *at(offset) ? "true" : "false");
    }
    void enumAutoFProp3(const char* n, int offset, float) override
    {
        if (offset <= 1)
            return;
        float v;
        // Copying the bytes avoids reading the raw memory through a pointer of another type.
        std::memcpy(&v, at(offset), 4);
        char b[32];
        std::snprintf(b, sizeof b, "%g", double(v));
        line("float", n, b);
    }
    void enumAutoIProp3(const char* n, int offset, int) override
    {
        if (offset <= 1)
            return;
        int v;
        std::memcpy(&v, at(offset), 4);
        char b[16];
        std::snprintf(b, sizeof b, "%i", v);
        line("int", n, b);
    }
    void enumAutoSProp3(const char* n, int offset, const char*) override
    {
        // The eString object itself lies at the offset, so it is used in place, not copied.
        if (offset > 1)
            line("str", n, reinterpret_cast<eString*>(at(offset))->c_str());
    }
    void enumAutoNProp3(const char* n, int offset, const eTypeInfo*) override
    {
        if (offset <= 1)
            return;
        eNode* node = *reinterpret_cast<eNode**>(at(offset));
        line("node", n, node ? node->getFullName().c_str() : "<none>");
    }
    void enumAutoGProp3(const char* n, int offset, const eTypeInfo*) override
    {
        if (offset <= 1)
            return;
        Gadget* g = *reinterpret_cast<Gadget**>(at(offset));
        line("gadget", n, g ? g->getName().c_str() : "<none>");
    }

    // Borrowed: it must outlive the enumeration, as each offset is applied to it.
    Gadget* gadget;

private:
    unsigned char* at(int offset) { return reinterpret_cast<unsigned char*>(gadget) + offset; }
    void line(const char* type, const char* n, const char* value)
    {
        // The type is right-aligned to six characters, the length of "gadget", so the names line
        // up.
        informationf("%6s %s = %s", type, n, value);
    }
};

void separator()
{
    out("// ");
    for (int i = 0; i < 76; ++i)
        out("-");
    out("\n");
}
} // namespace

// Logs a gadget's type, name, actor state and properties between two rules. A null gadget, or one
// without an actor, prints nothing, because the heading needs the actor's current state.
void dumpProps(Gadget* g)
{
    if (!g || !g->getActor())
        return;
    ScriptInstance* a = ScriptInstance::of(g->getActor());
    separator();
    informationf("dumping props for %s %s", g->getType()->name, g->getName().c_str());
    State* s = a->getCurrentState();
    informationf("actor state: %s\n", s ? s->getFullName(a->script).c_str() : "");
    PropDumperEnumMsg msg(g);
    msg.setSender(g);
    // The handler is called directly and runs to its end before the closing rule; each property it
    // enumerates calls back into msg, which prints at once.
    if (g->getType()->handler)
        g->getType()->handler(g, &msg);
    separator();
    std::fflush(stdout);
}

int PropDumper::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        // Announces the dumpProps message with a gadget parameter, then lets the base handler add
        // its own entries to the same enumeration.
        static_cast<eEnumMsg*>(msg)->enumMsg("dumpProps", &Gadget::_TypeInfo);
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (self && msg->equals("dumpProps") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* g = static_cast<eRefMsg*>(msg)->getParam();
        // A parameter that is no gadget becomes null, which dumpProps() ignores; the message still
        // counts as handled and does not reach the base handler.
        dumpProps(g && g->instanceOf(&Gadget::_TypeInfo) ? static_cast<Gadget*>(g) : nullptr);
        return 1;
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void MsgDumper_notifyMessage(ScriptInstance*, eMsg*) {}
