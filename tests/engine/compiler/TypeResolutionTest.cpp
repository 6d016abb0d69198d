/*
 * Tests how the compiler turns names in a script into types and fields. Imports are entered from
 * hand-built identifier chains, then found by their last part, resolved into declarations, or
 * loaded as scripts through a factory hook. The last test follows field and gadget names through
 * nested scopes. Reported errors, the factory hook and the list of loaded scripts are shared
 * between tests, so a test that depends on one of them resets it first or puts it back afterwards.
 */
#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/script/classes/Script.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const yyltype kLoc{2, 3, 2, 3, "types.def", nullptr};

// Ending the error manager's run raises a fatal report, and the messages are picked out of its
// text. Standard output is captured meanwhile to keep the report out of the test log.
std::vector<std::string> takeMessages()
{
    testing::internal::CaptureStdout();
    std::string report = FATAL_TEXT(errmgrEnd("test"));
    testing::internal::GetCapturedStdout();
    return reportMessages(report);
}

// A qualified name a.b.c as a chain of identifiers (owned by the first).
StxNode* qname(std::vector<const char*> parts)
{
    StxNode* first = nullptr;
    StxNode* last = nullptr;
    for (const char* p : parts)
    {
        StxNode* n = new StxNode(kLoc, K_IDENTIFIER, p);
        if (!first)
            first = n;
        else
            last->next = n;
        last = n;
    }
    return first;
}

// The scripts the type model asks for (other tests' imports included).
std::vector<eRef<Script>> g_loaded;
// The caller gets a plain pointer; the reference in g_loaded keeps the script alive. The path is
// stored as the source name so that a test can count the loads of one file.
eRefCounter* countingFactory(const eString& path)
{
    g_loaded.emplace_back(new Script());
    g_loaded.back()->sourceName = path;
    return g_loaded.back().get();
}
} // namespace

TEST(TypeResolution, NativeNamesWinOverImports)
{
    Context ctx;
    // The result is dropped on purpose: messages left from earlier would otherwise show up in the
    // exact comparison at the end of this test.
    takeMessages();
    ctx.setSourceName("scripts/riders/Main.def");
    std::unique_ptr<StxNode> imp1(qname({"a", "b", "foo"}));
    std::unique_ptr<StxNode> imp2(qname({"Horse"}));
    std::unique_ptr<StxNode> imp3(qname({"other", "eNode"}));
    ctx.importType(imp1.get());
    ctx.importType(imp2.get());
    ctx.importType(imp3.get());
    ExtType* foo = ctx.findImportedType("foo");
    ASSERT_TRUE(foo);
    // Dots become slashes and the last part is the key: a.b.foo is found as "foo" and named
    // "a/b/foo". A path is stored in lower case, yet the lookup uses the name as written.
    EXPECT_EQ(foo->_name, eString("a/b/foo"));
    EXPECT_EQ(foo->_typeInfo, nullptr);
    // A single name lies beside the source being compiled.
    EXPECT_EQ(ctx.findImportedType("Horse")->_name, eString("scripts/riders/horse"));
    // The registry comes first: eNode is the native class, not the import.
    EXPECT_EQ(ctx.findNativeOrImportedType("eNode"), Context::_StdExtTypesRemap[T_NODE]);
    EXPECT_EQ(ctx.findNativeOrImportedType("foo"), foo);
    EXPECT_EQ(ctx.findNativeOrImportedType("bar"), nullptr);

    // Declarations: a class type keeps its dimensions, a base type folds
    // them into its type.
    std::unique_ptr<StxNode> field(new StxNode(kLoc, K_FIELD, qname({"foo"}), qname({"_list"})));
    field->setDims(1);
    ctx.resolveType(field.get(), field->A);
    // The field's type is already foo[], and its dims still says 1. For the int grid below, the
    // two dimensions go into int[][] and dims drops to 0, so code reading dims must know which
    // kind of type it has.
    EXPECT_EQ(field->getExtType(), Context::getArrayType(foo, 1));
    EXPECT_EQ(field->dims, 1);
    std::unique_ptr<StxNode> grid(new StxNode(kLoc, K_FIELD, nullptr, qname({"_grid"})));
    grid->setStdType(T_INT);
    grid->setDims(2);
    ctx.resolveType(grid.get(), nullptr);
    EXPECT_EQ(grid->getExtType()->toString(), eString("int[][]"));
    EXPECT_EQ(grid->dims, 0);
    std::unique_ptr<StxNode> bad(new StxNode(kLoc, K_FIELD, qname({"Nothing"}), qname({"_x"})));
    // An unknown type name is recorded as a message and the call returns. The single expected
    // message also shows that the two declarations above reported nothing.
    ctx.resolveType(bad.get(), bad->A);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"Type 'Nothing' not found - must be c++ class, imported, this "
                                                       "class or one of its superclasses."});
}

TEST(TypeResolution, ScriptClassesCompileOnce)
{
    Context ctx;
    g_loaded.clear();
    auto keep = theExtTypeHooks.factoryScript;
    theExtTypeHooks.factoryScript = &countingFactory;
    std::unique_ptr<StxNode> imp(qname({"lib", "Walker"}));
    ctx.importType(imp.get());
    ExtType* walker = ctx.findImportedType("Walker");
    EXPECT_FALSE(walker->isResolved());
    Context::resolveDependent(walker);
    Context::resolveDependent(walker);
    Context::resolveDependencies();
    int walkers = 0;
    // Resolving can load the imports of other tests too, so only scripts with this path are
    // counted, not the size of the list.
    for (auto& s : g_loaded)
        walkers += s->sourceName == "lib/walker.def";
    EXPECT_EQ(walkers, 1);
    EXPECT_EQ(walker->_typeInfo, eTypeInfo::getTypeInfoByName("Actor"));
    ASSERT_FALSE(g_loaded.empty());
    // Walker is resolved directly, before resolveDependencies gets to any other import, so its
    // script is the first in the list.
    EXPECT_EQ(walker->_script.get(), g_loaded[0].get());
    theExtTypeHooks.factoryScript = keep;
    g_loaded.clear();
}

TEST(TypeResolution, OwnClassAndBasesByShortName)
{
    Context ctx;
    eRef<Script> base(new Script());
    base->name = "Walker";
    base->sourceName = "scripts/Walker.def";
    eRef<Script> self(new Script());
    self->name = "Horse";
    self->sourceName = "scripts/Horse.def";
    self->superScript = base;
    // The superclass link must be set before this call, since the bases are reached through it.
    // Each class is entered under its source path without the extension, in lower case:
    // "scripts/Walker.def" becomes "scripts/walker".
    ctx.addScriptAndSuperBasesToImportList(self);
    ExtType* horse = ctx.findImportedType("Horse");
    ExtType* walker = ctx.findImportedType("Walker");
    ASSERT_TRUE(horse && walker);
    EXPECT_EQ(horse->_script.get(), self.get());
    EXPECT_EQ(walker->_name, eString("scripts/walker"));
    EXPECT_EQ(horse->toString(), eString("actor Horse"));
}

TEST(TypeResolution, ScopesAndFields)
{
    Context ctx;
    eRef<Script> script(new Script());
    ctx.begin(script);
    ctx.beginScope(script);
    ctx.addField("_speed", Context::_StdExtTypesRemap[T_FLOAT], 0);
    ctx.addEtInstance(FK_GADGET, Context::_StdExtTypesRemap[T_GADGET], "wheel", 0);
    ctx.beginScope(nullptr);
    // An inner gadget does not hide the field for a field lookup; an inner
    // scope may reuse an outer name, the same scope may not.
    ctx.addEtInstance(FK_GADGET, Context::_StdExtTypesRemap[T_GADGET], "_speed", 1);
    EXPECT_EQ(ctx.findFieldUpwords("_speed"), 0);
    EXPECT_FALSE(ctx.checkIfNameIsUsed("wheel"));
    EXPECT_TRUE(ctx.checkIfNameIsUsed("_speed"));
    // The name is already used in this scope by the gadget, yet addField enters it;
    // checkIfNameIsUsed only answers the question. The inner field then hides the outer one until
    // endScope.
    ctx.addField("_speed", Context::_StdExtTypesRemap[T_INT], 0);
    EXPECT_EQ(ctx.findFieldUpwords("_speed"), 1);
    EXPECT_EQ(ctx.findFieldLinear("_speed", 0), 0);
    EXPECT_EQ(ctx.findFieldLinear("_speed", 1), -1);
    EXPECT_EQ(ctx.findGadgetUpwords(nullptr), nullptr);
    ctx.endScope();
    EXPECT_EQ(ctx.findFieldUpwords("_speed"), 0);
    ctx.endScope();
    EXPECT_EQ(ctx.currentScope, nullptr);
    // With no scope open the search has nowhere to look and answers -1, the value for a field that
    // is not found.
    EXPECT_EQ(ctx.findFieldUpwords("_speed"), -1);
    ctx.end();
}
