/*
 * Checks the compiler's type conversion rules and the overload choice built on them, by calling
 * static functions of Context directly. The conversion tests compare a cost or a yes/no answer,
 * and where code matters they pass a Recorder that keeps what the conversion emits. The overload
 * tests fill a script's method table, search it by name and argument types, and compare the chosen
 * slot, the cost or the reported messages. Each test creates its own Context first. The error
 * report is shared between tests, so those that read messages empty it before they start.
 */
#include "engine/core/FS.h"
#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const yyltype kLoc{1, 1, 1, 1, "conv.def", nullptr};
// Short name that keeps the cost tables aligned; a cell holding it means the conversion is
// refused.
const int X = CONVERT_IMPOSSIBLE;

// Stands in for the code generator: opcodes and checked reference casts go into two separate
// lists, in the order they were emitted. Reusing one Recorder over several calls accumulates their
// output.
struct Recorder : ICodeGenerator
{
    std::vector<int> bytes;
    std::vector<ExtType*> casts;
    void putB(unsigned char op) override { bytes.push_back(op); }
    void emitCast(ExtType* to) override { casts.push_back(to); }
};

// The messages the compiler reported since the last call, without their
// position prefixes.
std::vector<std::string> takeMessages()
{
    // GoogleTest allows one stdout capture at a time, so a caller must finish its own capture
    // before calling this.
    testing::internal::CaptureStdout();
    std::string report = FATAL_TEXT(errmgrEnd("test"));
    testing::internal::GetCapturedStdout();
    return reportMessages(report);
}

ExtType* std_(Type t)
{
    return Context::_StdExtTypesRemap[t];
}
} // namespace

TEST(Conversions, NumericCostMatrix)
{
    Context ctx;
    // This order labels both the rows and the columns of the three tables below, so a type added
    // here needs a new row and column in each of them.
    const Type codes[] = {T_BOOL, T_BYTE, T_SHORT, T_INT, T_FLOAT};
    // Rows from, columns to, as implicit conversions and as explicit casts.
    const int implicitCost[5][5] = {{0, 0, 0, 1, 1}, {X, 0, 0, 0, 1}, {X, X, 0, 0, 1}, {X, X, X, 0, 1},
                                    {X, X, X, X, 0}};
    // Cost is not the number of opcodes. Float to byte costs 2 and emits two, but bool to int
    // costs 1 and emits none. Casting to bool stays impossible from every other type in the table.
    const int castCost[5][5] = {{0, 0, 0, 1, 1}, {X, 0, 0, 0, 1}, {X, 1, 0, 0, 1}, {X, 1, 1, 0, 1},
                                {X, 2, 2, 1, 0}};
    // Narrowing a float goes through int first, so float to short is E_OP_F2I followed by
    // E_OP_I2S. Integer widening emits nothing.
    const std::vector<int> castCode[5][5] = {
        {{}, {}, {}, {}, {E_OP_I2F}},
        {{}, {}, {}, {}, {E_OP_I2F}},
        {{}, {E_OP_I2B}, {}, {}, {E_OP_I2F}},
        {{}, {E_OP_I2B}, {E_OP_I2S}, {}, {E_OP_I2F}},
        {{}, {E_OP_F2I, E_OP_I2B}, {E_OP_F2I, E_OP_I2S}, {E_OP_F2I}, {}}};
    for (int f = 0; f < 5; ++f)
        for (int t = 0; t < 5; ++t)
        {
            SCOPED_TRACE(std::string(_TypeDescription[codes[f]]) + " to " + _TypeDescription[codes[t]]);
            EXPECT_EQ(Context::computeConvertTypeToTypeCost(codes[f], codes[t], nullptr, false, nullptr),
                      implicitCost[f][t]);
            Recorder gen;
            EXPECT_EQ(Context::computeConvertTypeToTypeCost(codes[f], codes[t], nullptr, true, &gen), castCost[f][t]);
            // The opcodes are compared only for possible casts; for a refused one the cost alone
            // is checked.
            if (castCost[f][t] != X)
            {
                EXPECT_EQ(gen.bytes, castCode[f][t]);
            }
        }
}

TEST(Conversions, LiteralsStringsAndVectors)
{
    Context ctx;
    // An int literal may narrow without a cast when its value fits the target: 100 and -128 become
    // a byte at cost 0, while 200 is refused, as is 40000 for a short. The literal 1 still does
    // not become a bool.
    struct Case
    {
        Type from, to;
        int literal; // an int literal node when not 0
        bool cast;
        int cost;
        std::vector<int> code;
    } cases[] = {
        {T_INT, T_BYTE, 100, false, 0, {}},
        {T_INT, T_BYTE, 200, false, X, {}},
        {T_INT, T_BYTE, -128, false, 0, {}},
        {T_INT, T_SHORT, -32768, false, 0, {}},
        {T_INT, T_SHORT, 40000, false, X, {}},
        {T_INT, T_BOOL, 1, false, X, {}},
        {T_STR, T_WSTR, 0, false, X, {}},
        {T_STR, T_WSTR, 0, true, 0, {E_OP_T2W}},
        {T_WSTR, T_STR, 0, true, X, {}},
        {T_VEC2F, T_PT2F, 0, false, 0, {}},
        {T_PT3F, T_VEC3F, 0, false, 0, {}},
        {T_VEC2F, T_PT2F, 0, true, 1, {}},
        {T_LINEF, T_VEC3F, 0, false, X, {}},
        {T_LINEF, T_VEC3F, 0, true, 1, {}},
        {T_QUATF, T_PLANEF, 0, true, 1, {}},
        {T_VEC3F, T_VEC4F, 0, true, X, {}},
        {T_FLOAT, T_STR, 0, true, X, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(_TypeDescription[c.from]) + " to " + _TypeDescription[c.to] + " " +
                     std::to_string(c.literal));
        // A literal of 0 means no node at all, so this table cannot express a case for the literal
        // value zero.
        std::unique_ptr<StxNode> lit(c.literal ? new StxNode(kLoc, K_LITERAL, T_INT, c.literal) : nullptr);
        if (lit)
            lit->setStdType(T_INT);
        Recorder gen;
        EXPECT_EQ(Context::computeConvertTypeToTypeCost(c.from, c.to, lit.get(), c.cast, &gen), c.cost);
        // Checked for refused conversions too, which must therefore leave no opcodes behind.
        EXPECT_EQ(gen.bytes, c.code);
    }
}

TEST(Conversions, References)
{
    Context ctx;
    ExtType* nul = Context::_NullExtType;
    ExtType* intArray = Context::getArrayType(std_(T_INT), 1);
    ExtType* strArray = Context::getArrayType(std_(T_STR), 1);
    ExtType* actor = std_(T_ACTOR);
    ExtType* actorArray = Context::getArrayType(actor, 1);
    ExtType* object = std_(T_OBJECT);
    ExtType* gadget = std_(T_GADGET);
    ExtType* refArray = Context::getExtTypeFromTypeInfoScriptDims(&TRefArray::_TypeInfo, nullptr, 0);
    ExtType* strArrayClass = Context::getExtTypeFromTypeInfoScriptDims(&TStrArray::_TypeInfo, nullptr, 0);

    EXPECT_TRUE(Context::canConvertRefType(nul, intArray, false, nullptr));
    EXPECT_TRUE(Context::canConvertRefType(nul, actor, false, nullptr));
    EXPECT_TRUE(Context::canConvertRefType(intArray, intArray, false, nullptr));
    // The last-but-one argument allows an explicit cast; even so, arrays of different element
    // types do not convert.
    EXPECT_FALSE(Context::canConvertRefType(intArray, strArray, true, nullptr));
    EXPECT_TRUE(Context::canConvertRefType(intArray, object, false, nullptr));
    EXPECT_FALSE(Context::canConvertRefType(intArray, refArray, false, nullptr));
    EXPECT_FALSE(Context::canConvertRefType(intArray, actor, true, nullptr));
    EXPECT_TRUE(Context::canConvertRefType(actorArray, refArray, false, nullptr));
    EXPECT_TRUE(Context::canConvertRefType(strArray, strArrayClass, false, nullptr));
    EXPECT_FALSE(Context::canConvertRefType(strArray, object, false, nullptr));

    // Up the native hierarchy freely; down only with a checked cast.
    Recorder gen;
    EXPECT_TRUE(Context::canConvertRefType(actor, object, false, &gen));
    EXPECT_TRUE(gen.casts.empty());
    EXPECT_FALSE(Context::canConvertRefType(object, actor, false, &gen));
    EXPECT_TRUE(Context::canConvertRefType(object, actor, true, &gen));
    // The Recorder is shared by the three calls above, so a single entry shows that neither the
    // upcast nor the refused downcast emitted anything.
    EXPECT_EQ(gen.casts, std::vector<ExtType*>{actor});
    EXPECT_FALSE(Context::canConvertRefType(actor, gadget, true, nullptr));
    EXPECT_FALSE(Context::canConvertRefType(std_(T_INT), object, true, nullptr));
}

TEST(Conversions, ScriptClassReferences)
{
    Context ctx;
    eRef<Script> base(new Script());
    eRef<Script> derived(new Script());
    derived->superScript = base;
    // Both types get the same native class, Actor, so only the superScript link between their
    // scripts can tell base from derived.
    auto scriptType = [](Script* s, const char* name) {
        ExtType* t = new ExtType(T_REF, name);
        t->_typeInfo = eTypeInfo::getTypeInfoByName("Actor");
        t->_classInfo = new FeatureList(t->_typeInfo);
        t->_script = s;
        Context::_OtherExtTypes.add(t);
        return t;
    };
    ExtType* b = scriptType(base, "b");
    ExtType* d = scriptType(derived, "d");
    ExtType* actor = std_(T_ACTOR);
    Recorder gen;
    EXPECT_TRUE(Context::canConvertRefType(d, b, false, &gen));
    EXPECT_TRUE(Context::canConvertRefType(d, actor, false, &gen));
    EXPECT_TRUE(gen.casts.empty());
    EXPECT_FALSE(Context::canConvertRefType(b, d, false, &gen));
    EXPECT_TRUE(Context::canConvertRefType(b, d, true, &gen));
    EXPECT_FALSE(Context::canConvertRefType(actor, d, false, &gen));
    EXPECT_TRUE(Context::canConvertRefType(actor, d, true, &gen));
    // One entry from casting b to d and one from casting actor to d; the upcasts and the refused
    // conversions add none.
    EXPECT_EQ(gen.casts, (std::vector<ExtType*>{d, d}));
    // Down from a native base of Actor, a cast is checked at run time too.
    EXPECT_FALSE(Context::canConvertRefType(std_(T_OBJECT), d, false, nullptr));
    EXPECT_TRUE(Context::canConvertRefType(std_(T_OBJECT), d, true, nullptr));
    EXPECT_FALSE(Context::canConvertRefType(std_(T_GADGET), d, true, nullptr));
}

namespace {
// A script whose root state's method table holds the given functions.
struct Overloads
{
    eRef<Script> script{new Script()};
    // Holds the call node and the first node of each argument chain; later arguments are reached
    // through next.
    std::vector<std::unique_ptr<StxNode>> nodes;
    // Points at the node itself, not into the vector, so it stays valid when nodes grows.
    StxNode* at;

    Overloads()
    {
        nodes.emplace_back(new StxNode(kLoc, K_IDENTIFIER, "f"));
        at = nodes.back().get();
    }
    // Slots are numbered from 0 in the order of the fn and emptySlot calls, and the tests compare
    // find's result with these numbers.
    void fn(const char* name, std::vector<Type> params, Type ret = T_VOID)
    {
        eRef<Fnct> f(new Fnct(name, std_(ret)));
        for (Type p : params)
            f->addArg(std_(p));
        script->functionSlots.add((unsigned short)script->functions.add(f));
    }
    // Uses up a slot without adding a function, so from here on slot numbers and function indices
    // differ.
    void emptySlot() { script->functionSlots.add(0x7fff); }
    // An argument chain of the given types.
    StxNode* args(std::vector<Type> types)
    {
        StxNode* first = nullptr;
        StxNode* last = nullptr;
        for (Type t : types)
        {
            StxNode* n = new StxNode(kLoc, K_IDENTIFIER, "a");
            n->setStdType(t);
            if (!first)
            {
                nodes.emplace_back(n);
                first = n;
            }
            else
                last->next = n;
            last = n;
        }
        // Null for an empty type list, which is how a call without arguments is passed.
        return first;
    }
    // Searches quietly first and repeats the search with reporting on only when it fails, so a
    // successful search leaves no messages. The slot returned is the one from the first search.
    int find(const char* name, StxNode* a, FindFunctionResult& r)
    {
        int slot = Context::findFunction(r, script, script, name, a, at, false, nullptr);
        if (slot < 0)
            Context::findFunction(r, script, script, name, a, at, true, nullptr);
        return slot;
    }
};
} // namespace

TEST(Overloads, CheapestMatchWins)
{
    Context ctx;
    takeMessages();
    Overloads o;
    o.fn("g", {T_INT});
    o.emptySlot();
    o.fn("f", {T_FLOAT});
    o.fn("f", {T_INT});
    o.fn("f", {T_INT, T_INT});
    FindFunctionResult r;
    // Short to int costs 0 and short to float costs 1, so f(int) in slot 3 wins over f(float) in
    // slot 2.
    EXPECT_EQ(o.find("f", o.args({T_SHORT}), r), 3);
    EXPECT_EQ(r.minCost, 0);
    EXPECT_EQ(o.find("f", o.args({T_FLOAT}), r), 2);
    EXPECT_EQ(o.find("f", o.args({T_BOOL, T_BYTE}), r), 4);
    // The costs of the arguments add up: bool to int is 1 and byte to int is 0.
    EXPECT_EQ(r.minCost, 1);
    EXPECT_TRUE(takeMessages().empty());
}

TEST(Overloads, AmbiguousWrongCountAndUnconvertible)
{
    Context ctx;
    takeMessages();
    Overloads o;
    o.fn("f", {T_BYTE});
    o.fn("f", {T_SHORT});
    o.fn("h", {T_INT}, T_INT);
    o.fn("h", {T_STR, T_INT});
    FindFunctionResult r;
    // Bool converts to byte and to short at cost 0 each, so neither overload is cheaper.
    EXPECT_EQ(o.find("f", o.args({T_BOOL}), r), -1);
    EXPECT_TRUE(r.ambiguous);
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{"ambiguous call of method 'f':", " -- can be 'void f( byte )'.",
                                                         " -- can be 'void f( short )'."}));

    // A fresh result keeps the ambiguous flag and cost of the previous search out of this one.
    r = FindFunctionResult();
    EXPECT_EQ(o.find("h", o.args({T_INT, T_INT, T_INT}), r), -1);
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{"method 'h' does not take 3 argument(s):",
                                                         " -- expected 1 parameter(s) - method: 'int h( int )'.",
                                                         " -- expected 2 parameter(s) - method: 'void h( str, int )'."}));

    r = FindFunctionResult();
    // Only the h with one parameter is explained. Float to int is refused implicitly but allowed
    // as a cast, hence the extra hint in the last message.
    EXPECT_EQ(o.find("h", o.args({T_FLOAT}), r), -1);
    EXPECT_EQ(takeMessages(),
              (std::vector<std::string>{"method 'h' with 1 argument(s) found, but:",
                                        " -- can't [auto]convert arg 1 from 'float' to 'int' - method: 'int h( int )'.",
                                        " -- this conversion is possible, but requires explicit cast."}));

    // An unknown name lists every function the state offers.
    r = FindFunctionResult();
    // The listing goes to stdout rather than into the error report, so it is captured here, and
    // the capture ends before takeMessages starts its own.
    testing::internal::CaptureStdout();
    EXPECT_EQ(o.find("nothing", o.args({}), r), -1);
    std::string out = testing::internal::GetCapturedStdout();
    // Drops anything printed before the first entry. If no entry was printed, find returns npos
    // and substr throws.
    std::string listing = out.substr(out.find("  <method>"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"method 'nothing' not found."});
    // Return types are right-aligned to 40 columns: 36 spaces before "void", 37 before "int".
    std::string pad36(36, ' ');
    EXPECT_EQ(listing, "  <method>  " + pad36 + "void f( byte )\n" + "  <method>  " + pad36 + "void f( short )\n" +
                           "  <method>  " + std::string(37, ' ') + "int h( int )\n" + "  <method>  " + pad36 +
                           "void h( str, int )\n");
}
