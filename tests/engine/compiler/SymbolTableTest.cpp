#include "engine/core/Ref.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/SymbolTable.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>

namespace {
char* dup(const char* s)
{
    char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
    std::strcpy(p, s);
    return p;
}
} // namespace

TEST(SymbolTable, HashTakesBytesAsSigned)
{
    EXPECT_EQ(SymbolTable::hash(""), 0u);
    EXPECT_EQ(SymbolTable::hash("a"), 97u);
    // "ab": 97 * 31 + 0 + 98.
    EXPECT_EQ(SymbolTable::hash("ab"), 97u * 31u + 98u);
    // A byte above 127 counts as a negative value whatever char is.
    EXPECT_EQ(SymbolTable::hash("\xE9"), uint32_t(-23));
    EXPECT_EQ(SymbolTable::hash("a\xE9"), 97u * 31u + uint32_t(-23));
    // The high half folds back in once the hash passes 16 bits.
    uint32_t h = 0;
    for (const char* p = "abcdefgh"; *p; ++p)
        h = h * 31u + (h >> 16) + uint32_t(*p);
    EXPECT_EQ(SymbolTable::hash("abcdefgh"), h);
}

TEST(SymbolTable, LaterEntriesHideEarlierOnes)
{
    SymbolTable t;
    EXPECT_EQ(t.get("x"), nullptr);
    Symbol* first = t.put(dup("x"), 1);
    Symbol* second = t.put(dup("x"), 2);
    t.put(dup("y"), 3);
    EXPECT_EQ(t.get("x"), second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(t.get("y")->token, 3);
    t.empty();
    EXPECT_EQ(t.get("x"), nullptr);

    // The context's table: keywords entered after the type names hide them.
    Context c;
    EXPECT_EQ(c.getSymbol("void")->token, VOID_TK);
    EXPECT_EQ(c.getSymbol("actor")->token, ACTOR_TK);
    EXPECT_EQ(c.getSymbol("object")->token, TYPE);
    EXPECT_EQ(c.getSymbol("object")->code, 10);
    EXPECT_EQ(c.getSymbol("quatf")->code, 22);
    EXPECT_EQ(c.getSymbol("return"), c.returnSymbol);
    const char* s1 = c.putString("same");
    const char* s2 = c.putString("same");
    EXPECT_NE(s1, s2);
    EXPECT_STREQ(s2, "same");
}

// Keywords and type names serve every context; what one context enters or
// changes stays its own.
TEST(SymbolTable, ContextsKeepTheirOwnEntries)
{
    Context a;
    Context b;
    EXPECT_EQ(a.getSymbol("while")->token, WHILE_TK);
    Symbol* shadow = a.putSymbol("while", VAR);
    EXPECT_EQ(a.getSymbol("while"), shadow);
    EXPECT_EQ(b.getSymbol("while")->token, WHILE_TK);
    a.putSymbol("speed", VAR);
    EXPECT_EQ(b.getSymbol("speed"), nullptr);

    EXPECT_NE(a.returnSymbol, b.returnSymbol);
    a.returnSymbol->token = VOID_RETURN_TK;
    EXPECT_EQ(b.getSymbol("return")->token, ARG_RETURN_TK);
    EXPECT_EQ(a.getSymbol("return")->token, VOID_RETURN_TK);
    // A context made after another has the full set again.
    Context c;
    EXPECT_EQ(c.getSymbol("while")->token, WHILE_TK);
    EXPECT_EQ(c.getSymbol("int")->code, int(T_INT));
}

TEST(Scope, InstancesByName)
{
    eRef<Scope> s = new Scope();
    EXPECT_EQ(s->findInstanceByName("g"), nullptr);
    EXPECT_EQ(s->getType(), eTypeInfo::getTypeInfoByName("Scope"));
    EXPECT_EQ(s->getType()->UID, 0x5090419u);
    for (const char* n : {"g", "h", "g"})
    {
        InstanceInfo* info = new InstanceInfo();
        info->name = n;
        info->index = s->instances.count;
        s->addInstance(info);
    }
    EXPECT_EQ(s->findInstanceByName("g")->index, 0);
    EXPECT_EQ(s->findInstanceByName("h")->index, 1);
    EXPECT_EQ(s->findInstanceByName("k"), nullptr);

    // A scope of a whole script's gadgets and fields: the first of each name
    // still answers once the scope has grown many times over.
    for (int i = 0; i < 300; ++i)
    {
        InstanceInfo* info = new InstanceInfo();
        info->name = eString(i % 150);
        info->index = s->instances.count;
        s->addInstance(info);
    }
    EXPECT_EQ(s->findInstanceByName("g")->index, 0);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(s->findInstanceByName(eString(i).c_str())->index, 3 + i) << i;
    EXPECT_EQ(s->findInstanceByName("150"), nullptr);
    EXPECT_EQ(s->findInstanceByName(""), nullptr);
}
