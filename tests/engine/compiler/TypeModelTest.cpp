/*
 * Checks the compiler's type model: names and widths by type code, the order of the standard
 * types, and the texts types display. The type tables are static members of Context, so they
 * outlive a single context and the next one finds them filled. Making a Context fills them after
 * freeStaticData has emptied them. Array and class types made later go behind the 23 standard
 * entries, so a test that counts entries has to clear the tables first.
 */
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {
// Stops at the end of the table, so a table with too few types gives a shorter list and a failed
// comparison, not a read past the end.
std::vector<std::string> firstNames(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n && i < Context::_OtherExtTypes.count; ++i)
        names.push_back(Context::_OtherExtTypes[i]->_name.c_str());
    return names;
}

// A name's position is its index in the table: "int" is the tenth name here, and findExtTypeIdx
// answers 9 for it.
const std::vector<std::string> kStandardOrder = {
    "eNode", "Gadget", "Actor", "eRefCounter", "<error>", "void", "bool",   "byte",  "short", "int",   "float", "char",
    "wchar", "str",    "wstr",  "vec2f",       "vec3f",   "vec4f", "pt2f", "pt3f", "planef", "linef", "quatf"};
} // namespace

TEST(TypeModel, CodesNamesAndWidths)
{
    EXPECT_STREQ(_TypeDescription[T_ERROR], "<error>");
    EXPECT_STREQ(_TypeDescription[T_QUATF], "quatf");
    EXPECT_STREQ(_TypeDescription[T_LIST], "list");
    struct
    {
        Type t;
        int width;
    } widths[] = {{T_ERROR, 255}, {T_VOID, 0}, {T_BOOL, 1}, {T_ACTOR, 1}, {T_STR, 1},  {T_VEC2F, 2},
                  {T_VEC3F, 3},   {T_VEC4F, 4}, {T_PT2F, 2}, {T_PT3F, 3},  {T_PLANEF, 4}, {T_LINEF, 3},
                  {T_QUATF, 4},   {T_REF, 1},   {T_ARRAY, 1}, {T_LIST, 255}};
    for (auto& w : widths)
        EXPECT_EQ(_TypeWidths[w.t], w.width) << _TypeDescription[w.t];
    EXPECT_TRUE(isStrable(T_WSTR));
    EXPECT_FALSE(isStrable(T_CHAR));
    EXPECT_TRUE(isRefable(T_ARRAY));
    EXPECT_FALSE(isRefable(T_OBJECT));
}

TEST(TypeModel, StandardTypesKeepTheirNumbersAcrossLevels)
{
    // The second pass begins with the first pass's array types still in the tables, so it shows
    // that clearing them restores the same numbering.
    for (int level = 0; level < 2; ++level)
    {
        Context::freeStaticData();
        EXPECT_EQ(Context::_NullExtType, nullptr);
        EXPECT_EQ(Context::_OtherExtTypes.count, 0);
        Context c;
        EXPECT_EQ(firstNames(23), kStandardOrder);
        EXPECT_EQ(Context::_OtherExtTypes.count, 23);
        // The class keywords are the native classes' types.
        EXPECT_EQ(Context::_StdExtTypesRemap[T_ACTOR], Context::findExtType("Actor"));
        EXPECT_EQ(Context::_StdExtTypesRemap[T_NODE]->_typeInfo, eTypeInfo::getTypeInfoByName("eNode"));
        EXPECT_EQ(Context::_StdExtTypesRemap[T_INT], &Context::_StdExtTypesStorage[T_INT]);
        EXPECT_EQ(Context::findExtTypeIdx(Context::_StdExtTypesRemap[T_INT]), 9);
        EXPECT_EQ(Context::findExtTypeIdx(Context::_NullExtType), -1);
        EXPECT_EQ(Context::_NullExtType->_name, eString("<null>"));
        EXPECT_EQ(Context::_NullExtType->_type, T_REF);

        // Types made during a level follow the standard ones.
        ExtType* i2 = Context::getArrayType(Context::_StdExtTypesRemap[T_INT], 2);
        // Two dimensions are built through one: int[] takes index 23, int[][] takes 24, and the
        // count becomes 25. Asking again gives the same pointer, so types can be compared by
        // address.
        EXPECT_EQ(i2, Context::getArrayType(Context::_StdExtTypesRemap[T_INT], 2));
        EXPECT_EQ(i2->_name, eString("int[][]"));
        EXPECT_EQ(i2->_elemType, Context::getArrayType(Context::_StdExtTypesRemap[T_INT], 1));
        EXPECT_EQ(Context::getArrayType(i2, 0), i2);
        EXPECT_EQ(Context::findExtTypeIdx(i2), 24);
        // A second context of the same level changes nothing.
        Context again;
        EXPECT_EQ(Context::_OtherExtTypes.count, 25);
    }
    Context::freeStaticData();
    Context fresh;
    EXPECT_EQ(Context::_OtherExtTypes.count, 23);
    // The int record sits in static storage that the new context uses again, so its link to int[]
    // must be reset too, not just the table entries.
    EXPECT_EQ(Context::_StdExtTypesRemap[T_INT]->_arrayType, nullptr);
}

TEST(TypeModel, DisplayTextsAndResolution)
{
    Context c;
    EXPECT_EQ(Context::_StdExtTypesRemap[T_FLOAT]->toString(), eString("float"));
    EXPECT_EQ(Context::_StdExtTypesRemap[T_GADGET]->toString(), eString("c++ gadget Gadget"));
    EXPECT_EQ(Context::_StdExtTypesRemap[T_NODE]->toString(), eString("c++ node eNode"));
    EXPECT_EQ(Context::_StdExtTypesRemap[T_OBJECT]->toString(), eString("c++ class eRefCounter"));
    // The brackets follow the element's full display text, prefix included, whereas _name holds
    // the bare name.
    EXPECT_EQ(Context::getArrayType(Context::_StdExtTypesRemap[T_GADGET], 1)->toString(),
              eString("c++ gadget Gadget[]"));
    EXPECT_TRUE(Context::_StdExtTypesRemap[T_FLOAT]->isResolved());

    // A class named by an import and not resolved yet.
    yyltype at = {3, 7, 3, 9, "a.def", nullptr};
    ExtType* imported = Context::lookupRefType(&at, "scripts/horse/rider", nullptr);
    EXPECT_EQ(imported->toString(), eString("???"));
    EXPECT_FALSE(imported->isResolved());
    EXPECT_EQ(imported->_loc.first_column, 7);
    // The path alone identifies an import: a lookup without a location gives the same entry.
    EXPECT_EQ(Context::lookupRefType(nullptr, "scripts/horse/rider", nullptr), imported);

    // Native declarations: codes below 23 are the standard types; a class
    // record is its class reference, made once.
    EXPECT_EQ(Context::convertTypeDeclToExtType(reinterpret_cast<const eTypeInfo*>(uintptr_t(T_STR))),
              Context::_StdExtTypesRemap[T_STR]);
    const eTypeInfo* scope = eTypeInfo::getTypeInfoByName("Scope");
    ExtType* st = Context::convertTypeDeclToExtType(scope);
    EXPECT_EQ(st->_type, T_REF);
    EXPECT_EQ(st->_typeInfo, scope);
    EXPECT_EQ(Context::convertTypeDeclToExtType(scope), st);
    EXPECT_EQ(Context::findExtType(scope, nullptr), st);
    // The pointer argument carries either a small type code or a real record. T_ARRAY is 24, past
    // the last standard code 22, and is refused.
    EXPECT_EQ(FATAL_TEXT(Context::convertTypeDeclToExtType(reinterpret_cast<const eTypeInfo*>(uintptr_t(T_ARRAY)))),
              "bad native type descriptor 24.");
    Context::freeStaticData();
}
