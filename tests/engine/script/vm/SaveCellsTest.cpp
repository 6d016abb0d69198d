// An actor's persistent fields through save cells and back, the layout
// checksum, the editable values after the script path, and fields read by
// name.
#include "engine/script/support/ScriptAsm.h"
#include "engine/app/Crc.h"
#include "engine/script/vm/ScriptArray.h"
#include "support/TestSupport.h"

#include <string>

namespace {

// Saves actors' persistent fields into a flat array of cells and restores them, then feeds value
// texts to other actors to see which fields take a value, which warn and which stop the run. Saved
// and Edited each build a script, bind an actor to it and end the actor on destruction. A field's
// firstCell is its index into actor->fields, and that is how the tests reach values. Each copy
// call takes a start position and a limit and returns the position after its last cell, so actors
// can follow one another in one buffer.
ExtType* intArrayType()
{
    static ExtType t(T_ARRAY, "int[]");
    t._elemType = stdExtType(T_INT);
    return &t;
}

// Returns the array with one reference already taken. fill() stores the pointer in a cell with no
// addRef of its own, so that reference becomes the cell's.
TArray* intArray(std::initializer_list<int> values)
{
    TArray* a = new TArray(int(values.size()), 1);
    a->arrayType = intArrayType();
    a->setScriptManaged(true);
    a->addRef();
    int i = 0;
    for (int v : values)
        setInt(a->data[i++], v);
    return a;
}

// A script with one persistent field of every plain kind, two arrays, a
// string and a field that is not persistent.
struct Saved
{
    eRef<Script> script = new Script();
    eRef<Actor> actor = new Actor();
    // Indices of cells, not of fields: v spans three cells and q four, which is why fill() writes
    // at(v + k) and at(q + k).
    int flag, b, sh, i, f, v, q, arr, none, text, plain;

    Saved()
    {
        const unsigned short P = Script::FIELD_PERSISTENT;
        script->name = "Saved";
        flag = script->fields[script->addField("flag", stdExtType(T_BOOL), P, 0)].firstCell;
        b = script->fields[script->addField("b", stdExtType(T_BYTE), P, 0)].firstCell;
        sh = script->fields[script->addField("sh", stdExtType(T_SHORT), P, 0)].firstCell;
        // Declared between persistent fields, so a copy has to skip it midway and carry on; at the
        // end of the list it would test less.
        plain = script->fields[script->addField("plain", stdExtType(T_INT), 0, 0)].firstCell;
        i = script->fields[script->addField("i", stdExtType(T_INT), P, 0)].firstCell;
        f = script->fields[script->addField("f", stdExtType(T_FLOAT), P, 0)].firstCell;
        v = script->fields[script->addField("v", stdExtType(T_VEC3F), P, 0)].firstCell;
        q = script->fields[script->addField("q", stdExtType(T_QUATF), P, 0)].firstCell;
        arr = script->fields[script->addField("arr", intArrayType(), P, 0)].firstCell;
        // fill() leaves this array and text alone, so they cover the null array and the empty
        // string.
        none = script->fields[script->addField("none", intArrayType(), P, 0)].firstCell;
        text = script->fields[script->addField("text", stdExtType(T_STR), P, 0)].firstCell;
        actor->setName("saved");
        actor->setScript(script);
        actor->begin();
    }
    // Runs while both references are still held; the members are released after this body.
    ~Saved() { actor->end(); }
    Cell& at(int cell) { return actor->fields[cell]; }
    // Derives each value from the seed, so different seeds leave different data. Seed 3 gives b =
    // -3, sh = 900, i = -300000, f = 0.75, v = (3, 4, 5), q = (3, 2, 1, 0) and arr = {3, 4, 5}.
    // The short exceeds 8 bits and the int exceeds 16, so a copy that narrowed them would show.
    void fill(int seed)
    {
        setInt(at(flag), seed & 1);
        setInt(at(b), -seed);
        setInt(at(sh), 300 * seed);
        setInt(at(plain), 7 * seed);
        setInt(at(i), -100000 * seed);
        // Quarters are exact in binary, so the tests can compare floats with ==.
        setFloat(at(f), 0.25f * float(seed));
        for (int k = 0; k < 3; ++k)
            setFloat(at(v + k), float(seed + k));
        for (int k = 0; k < 4; ++k)
            setFloat(at(q + k), float(seed - k));
        // Drops the reference to the array of an earlier fill before the next line overwrites the
        // pointer.
        cellUnrefObj(at(arr));
        setPtr(at(arr), intArray({seed, seed + 1, seed + 2}));
    }
};

} // namespace

TEST(SaveCells, EveryPersistentKindRoundTrips)
{
    Saved a, b;
    a.fill(3);
    b.fill(5);
    unsigned int cells[256] = {};
    int pos = a.actor->copyFieldsToSaveGame(cells, 0, 256);
    // 1 + 1 + 1 + 1 + 1 + 3 + 4 cells, the array's count and 3 cells, the
    // null array's -1, the string's 0: 18.
    EXPECT_EQ(pos, 18);
    // The plain kinds take cells 0 to 11, so the array's count is in cell 12 and its elements in
    // 13 to 15.
    EXPECT_EQ(cells[12], 3u);
    EXPECT_EQ(cells[16], 0xFFFFFFFFu);
    EXPECT_EQ(cells[17], 0u);
    // Starts where the first actor stopped, so b fills cells 18 to 35.
    pos = b.actor->copyFieldsToSaveGame(cells, pos, 256);
    EXPECT_EQ(pos, 36);

    // Overwrites both actors with other values, so the checks below pass only if the cells were
    // really read back.
    a.fill(11);
    b.fill(13);
    EXPECT_EQ(a.actor->copySaveGameToFields(cells, 0, 256), 18);
    EXPECT_EQ(b.actor->copySaveGameToFields(cells, 18, 256), 36);
    // Pairs each actor with the seed it was saved with, not the one it was refilled with.
    for (auto [s, seed] : {std::pair<Saved*, int>{&a, 3}, {&b, 5}})
    {
        EXPECT_EQ(s->at(s->flag).i, seed & 1);
        EXPECT_EQ(s->at(s->b).i, -seed);
        EXPECT_EQ(s->at(s->sh).i, 300 * seed);
        EXPECT_EQ(s->at(s->i).i, -100000 * seed);
        EXPECT_EQ(s->at(s->f).f, 0.25f * float(seed));
        // The last cell of the vector, and of the quaternion below, shows that the whole width was
        // restored.
        EXPECT_EQ(s->at(s->v + 2).f, float(seed + 2));
        EXPECT_EQ(s->at(s->q + 3).f, float(seed - 3));
        // The refill's value stays: 7 * 11 = 77 for the first actor and 7 * 13 = 91 for the
        // second.
        EXPECT_EQ(s->at(s->plain).i, seed == 3 ? 77 : 91); // not persistent: untouched
        TArray* arr = static_cast<TArray*>(cellObj(s->at(s->arr)));
        ASSERT_NE(arr, nullptr);
        ASSERT_EQ(arr->count, 3);
        EXPECT_EQ(arr->data[2].i, seed + 2);
        EXPECT_EQ(cellObj(s->at(s->none)), nullptr);
    }

    // The layout checksum: kinds and names of the persistent fields, then
    // the actor's name; an actor without persistent fields adds nothing.
    unsigned int expect = 0x55;
    // The checksum is chained: the script's part goes into expect first and the name continues
    // from it, so swapping the two calls would change the result.
    a.script->computeSaveGameCrc(&expect);
    crcNext(&expect, eString("saved"));
    EXPECT_EQ(a.actor->computeSaveGameCrc(0x55), expect);
    eRef<Script> bare = new Script();
    bare->addField("x", stdExtType(T_INT), 0, 0);
    eRef<Actor> other = new Actor();
    other->setScript(bare);
    EXPECT_EQ(other->computeSaveGameCrc(0x55), 0x55u);
    // Starting at 7 tells an unchanged position apart from a plain 0.
    EXPECT_EQ(other->copyFieldsToSaveGame(cells, 7, 256), 7);
}

TEST(SaveCells, LayoutsThatDoNotFitAreRefused)
{
    Saved a;
    a.fill(1);
    unsigned int cells[256] = {};
    // Five one-cell fields fill 250 to 254; the vector then needs 255 to 257, past the limit of
    // 256.
    EXPECT_FATAL(a.actor->copyFieldsToSaveGame(cells, 250, 256),
                 "copyFieldsToSaveGame buffer overrun...\nptr=255, width=3, E_MAX_PERSISTENT_CELLS=256.");
    // From 241 the plain kinds end at 253. The array needs its count and three elements together,
    // 4 cells, and 253 + 4 = 257.
    EXPECT_FATAL(a.actor->copyFieldsToSaveGame(cells, 241, 256),
                 "copyFieldsToSaveGame buffer overrun...\nptr=253, space=4, E_MAX_PERSISTENT_CELLS=256.");
    EXPECT_FATAL(a.actor->copySaveGameToFields(cells, 250, 256),
                 "copySaveGameToFields buffer overrun\nptr=255, width=3, E_MAX_PERSISTENT_CELLS=256.");
    // A damaged count: huge, or below -1.
    ASSERT_EQ(a.actor->copyFieldsToSaveGame(cells, 0, 256), 18);
    // As a signed int the second value is -16. Adding the first to a position would overflow, so a
    // bounds check built on that sum could not be relied on.
    for (unsigned int bad : {0x7FFFFFFFu, 0xFFFFFFF0u})
    {
        cells[12] = bad;
        EXPECT_NE(FATAL_TEXT(a.actor->copySaveGameToFields(cells, 0, 256)).find("copySaveGameToFields buffer overrun"),
                  std::string::npos);
    }
}

namespace {
// Fields of every editable kind, one session field and one that is not
// editable, behind the given editable-values text.
struct Edited
{
    eRef<Script> script = new Script();
    eRef<Actor> actor = new Actor();

    // Stops short of begin(), so each test can start capturing stderr before the values are
    // parsed.
    explicit Edited(const char* path)
    {
        const unsigned short E = Script::FIELD_EDITABLE;
        script->name = "Edited";
        for (auto [name, type, mods] : {std::tuple<const char*, Type, unsigned short>{"speed", T_FLOAT, E},
                                        {"name", T_STR, E},
                                        {"count", T_INT, E},
                                        {"flag", T_BOOL, E},
                                        {"tiny", T_BYTE, E},
                                        {"mid", T_SHORT, E},
                                        {"kept", T_INT, E | Script::FIELD_SESSION},
                                        {"locked", T_INT, 0}})
            script->addField(name, stdExtType(type), mods, 0);
        actor->setName("edited");
        actor->scriptPath = path;
        actor->setScript(script);
    }
    // Also runs after a begin() that ended in a fatal error.
    ~Edited() { actor->end(); }
    // Takes declared names only, since the result of findField() is used as an index unchecked.
    const Cell& field(const char* n) { return actor->fields[script->fields[script->findField(n)].firstCell]; }
};
} // namespace

TEST(Editables, ValuesApplyAtBeginAndRestart)
{
    // Covers blanks around names, '=' and '&', the escapes for quote, backslash and newline,
    // numbers too wide for their field, and two names that cannot be set.
    Edited e("scripts/a.def? speed = 2.5 & name=\"say \\\"hi\\\"\\\\\\n\" & count=-3&flag=1&tiny=300&mid=70000"
             "&kept=4&locked=9&nobody=1");
    testing::internal::CaptureStderr();
    e.actor->begin();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.field("speed").f, 2.5f);
    EXPECT_STREQ(static_cast<eString::StringBuffer*>(e.field("name").p)->chars(), "say \"hi\"\\\n");
    EXPECT_EQ(e.field("count").i, -3);
    EXPECT_EQ(e.field("flag").i, 1);
    EXPECT_EQ(e.field("tiny").i, 44);   // 300 in 8 bits
    EXPECT_EQ(e.field("mid").i, 4464);  // 70000 in 16 bits
    EXPECT_EQ(e.field("kept").i, 4);
    EXPECT_EQ(e.field("locked").i, 0);
    EXPECT_NE(said.find("WARNING: field 'int locked' is not editable'd.\n"), std::string::npos) << said;
    EXPECT_NE(said.find("WARNING: field 'nobody' not found in 'edited'.\n"), std::string::npos) << said;
    // The text given to name is the one string held here; the count is checked again after the
    // restart, which must not add a second.
    ASSERT_EQ(e.actor->editableStrings.length(), 1);

    // A restart reads them again, session fields excepted, silently.
    setInt(e.actor->fields[e.script->fields[e.script->findField("count")].firstCell], 8);
    setInt(e.actor->fields[e.script->fields[e.script->findField("kept")].firstCell], 8);
    testing::internal::CaptureStderr();
    // Passing false makes this the restart pass: locked and nobody are still in the text but give
    // no warning, count returns to -3 and kept holds its 8.
    e.actor->parseEditables(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(e.field("count").i, -3);
    EXPECT_EQ(e.field("kept").i, 8);
    EXPECT_EQ(e.actor->editableStrings.length(), 1);

    // An inline script's values follow its second '?'.
    Edited inl("?actor X extends Y?count=12");
    inl.actor->begin();
    EXPECT_EQ(inl.field("count").i, 12);
}

// A value of the wrong kind costs one warning and leaves the field as it was, while text that
// breaks the grammar ends begin() with a fatal error.
TEST(Editables, MismatchesWarnAndSyntaxErrorsAreFatal)
{
    struct Mismatch
    {
        const char* text;
        const char* warning;
    } mismatches[] = {
        {"flag=true", "WARNING: value does not match field 'bool flag' (got natural at 'true').\n"},
        {"count=12abc", "WARNING: value does not match field 'int count' (got natural at '12abc').\n"},
        {"flag=01", "WARNING: value does not match field 'bool flag' (got natural at '01').\n"},
        {"flag=2", "WARNING: value does not match field 'bool flag' (got natural at '2').\n"},
        {"count=3.0", "WARNING: value does not match field 'int count' (got real at '3.0').\n"},
        {"name=5", "WARNING: value does not match field 'str name' (got natural at '5').\n"},
        {"speed=\"x\"", "WARNING: value does not match field 'float speed' (got string at '\"x\"').\n"},
    };
    for (const Mismatch& m : mismatches)
    {
        Edited e((std::string("a.def?") + m.text).c_str());
        testing::internal::CaptureStderr();
        e.actor->begin();
        // Compares the entire output, so a second warning would fail too.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), m.warning) << m.text;
        EXPECT_EQ(e.field("count").i, 0);
        EXPECT_EQ(e.field("flag").i, 0);
    }
    // Each message quotes the text from the point of failure, or the offending character, and then
    // the whole values string. The last case ends right after a backslash and counts as
    // unterminated, not as an unknown escape.
    struct Bad
    {
        const char* text;
        const char* fatal;
    } bad[] = {
        {"3=1", "parseEditables: field name expected at '3=1' (while parsing string '3=1')"},
        {"count 1", "parseEditables: field/value separator '=' expected at '1' (while parsing string 'count 1')"},
        {"count=1 flag=1",
         "parseEditables: next field '&' separator expected at 'flag=1' (while parsing string 'count=1 flag=1')"},
        {"name=\"abc", "parseEditables: unterminated string initial (while parsing string 'name=\"abc')"},
        {"name=\"a\\qb\"", "parseEditables: unknown escape character 'q' (while parsing string 'name=\"a\\qb\"')"},
        {"name=\"a\\", "parseEditables: unterminated string initial (while parsing string 'name=\"a\\')"},
    };
    for (const Bad& b : bad)
    {
        Edited e((std::string("a.def?") + b.text).c_str());
        EXPECT_EQ(FATAL_TEXT(e.actor->begin()), std::string(b.fatal)) << b.text;
    }
}

// A lookup by name falls back to the caller's default, with a warning, when the field is missing
// or its kind does not convert. An int reads as a float, but not as a bool.
TEST(Editables, FieldsByName)
{
    Edited e("a.def?count=-3&speed=1.5&flag=1");
    e.actor->begin();
    testing::internal::CaptureStderr();
    EXPECT_EQ(e.actor->getFloatFieldValueByName("count", 9.0f), -3.0f);
    EXPECT_EQ(e.actor->getFloatFieldValueByName("speed", 9.0f), 1.5f);
    // The default is the opposite of the stored value, so true can only come from the field.
    EXPECT_TRUE(e.actor->getBoolFieldValueByName("flag", false));
    EXPECT_EQ(e.actor->getFloatFieldValueByName("name", 9.0f), 9.0f);
    EXPECT_TRUE(e.actor->getBoolFieldValueByName("count", true));
    EXPECT_EQ(e.actor->getFloatFieldValueByName("ghost", 9.0f), 9.0f);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("WARNING: field 'name' found, but can't be converted to <float> in actor '"), std::string::npos);
    EXPECT_NE(said.find("WARNING: field 'count' found, but can't be converted to <bool> in actor '"), std::string::npos);
    EXPECT_NE(said.find("WARNING: field 'ghost' not found in actor '"), std::string::npos);
}
