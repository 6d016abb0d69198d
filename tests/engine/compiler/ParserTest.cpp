/*
 * Feeds script source text to the parser and compares what comes back: the dumped tree when a
 * parse succeeds, or the text of the fatal error when it fails. Most cases go through one helper
 * that sets up a context, parses, dumps and frees the tree, and a second helper cuts its report
 * down to bare messages. The remaining tests call the error manager, the node functions or the
 * disc-based entry point directly. The scanner's context pointer, yylloc and the error manager's
 * count and master file name outlive a single call, so tests set them before use and drain
 * leftover errors first.
 */
#include "engine/core/FS.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Parses text as the source "t.def"; the tree's dump, or the fatal report.
struct Parsed
{
    // Stays empty when the parse is fatal, because the throw skips the assignment.
    std::string dump;
    std::string fatal;
};

// The context lives on this stack frame, so the scanner's pointer to it is reset to null before
// returning. The master file name is set beforehand because the summary at the end of a fatal
// report quotes it.
Parsed parse(const std::string& text)
{
    Context context;
    scannerSetContext(&context);
    errmgrSetMasterFileName("master.def");
    Parsed p;
    testing::internal::CaptureStdout();
    try
    {
        StxNode* root = parserParseText(&context, "t.def", text.c_str(), (long long)text.size());
        std::ostringstream os;
        root->dump(os);
        p.dump = os.str();
        delete root;
    }
    catch (const eFatalError& e)
    {
        p.fatal = e.what();
    }
    // Placed after the try block so that both outcomes end the capture. Googletest allows one
    // stdout capture at a time, and one left open would abort the next parse.
    testing::internal::GetCapturedStdout();
    scannerSetContext(nullptr);
    return p;
}

// The message texts of a failed parse, without their "t.def(l,c):  " prefix.
std::vector<std::string> messages(const std::string& text)
{
    // A successful parse has an empty report and so gives an empty list. Summary lines and the
    // continuation lines of longer messages lack "t.def(" and are dropped.
    std::string report = parse(text).fatal;
    std::vector<std::string> out;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
    {
        // The separator is four characters long, hence the at + 4 below: "t.def(1,8):  modifier
        // not allowed." becomes "modifier not allowed."
        size_t at = line.find("):  ");
        if (line.find("t.def(") != std::string::npos && at != std::string::npos)
            out.push_back(line.substr(at + 4));
    }
    return out;
}

// Binary mode keeps line ends as they are on disk, so dumps compare byte for byte. A file that
// can't be opened yields an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
} // namespace

// Each fixture's source parses to the tree that its golden file holds, as the
// tree's own dump prints it. ENGINE_UPDATE_GOLDEN=1 writes the golden files.
TEST(Parser, TreesMatchTheirGoldenDumps)
{
    std::string dir = sourceDir() + "/tests/engine/compiler/golden/";
    for (const char* name : {"for_loop", "minus", "precedence", "declarations"})
    {
        std::string source = readFile(dir + name + ".def");
        // An empty string here also covers a missing fixture, which would otherwise be parsed as
        // an empty source.
        ASSERT_FALSE(source.empty()) << name;
        Parsed p = parse(source);
        // Checked before the write below, so a source that fails to parse can't replace its golden
        // file with an empty dump.
        ASSERT_EQ(p.fatal, "") << name;
        std::string golden = dir + name + ".dump";
        // Any value of the variable counts, even "0". The temporary stream is closed at the end of
        // its statement, so the comparison that follows already reads the new content and passes.
        if (std::getenv("ENGINE_UPDATE_GOLDEN"))
            std::ofstream(golden, std::ios::binary) << p.dump;
        EXPECT_EQ(p.dump, readFile(golden)) << name;
    }
}

TEST(Parser, ModifierAndSyntaxMessages)
{
    // Each source is parsed on its own, and its messages must match in number and order. In the
    // rows with "a\\tb" the script sees a backslash followed by t: print rejects that as an
    // unknown escape, while the name after handle accepts it.
    struct
    {
        const char* source;
        // An empty list means that the source must parse without any located message.
        std::vector<std::string> expect;
    } cases[] = {
        {"persistent simulated actor A {}", {}},
        {"final actor A {}", {"invalid modifier 'final' for actor."}},
        {"latent class C {}", {"invalid modifier 'latent' for class."}},
        {"actor A { final final state S {} }", {"duplicated modifier <final> present."}},
        {"actor A { latent state S {} }", {"invalid modifier 'latent' for state."}},
        {"actor A { state S() {} }",
         {"old syntax 'state stateName()' no longer supported - please update code to 'state "
          "stateName(\"anim_name\")'."}},
        {"actor A { editable int speed }", {"invalid modifier 'editable' for local."}},
        {"actor A { persistent editable session int _speed }", {}},
        {"actor A { default int _speed }", {"invalid modifier 'default' for field."}},
        {"actor A { terminal int f() { return 1 } }", {"invalid modifier 'terminal' for fn."}},
        {"actor A { final f() }", {"modifier not allowed."}},
        {"actor A { x = final y }", {"modifier not allowed."}},
        {"actor A { x = final int(1) }", {"invalid modifier 'final' for ctor."}},
        {"actor A { latent node eNode n(\"p\") }", {"invalid modifier 'latent' for nodeRef."}},
        {"actor A { final actor B b(\"p\") }", {"invalid modifier 'final' for actorRef."}},
        {"actor A { int f(int) {} }", {"missing identifier after 'int'."}},
        {"actor A { void f(Foo) {} }", {"missing identifier after 'Foo'."}},
        {"actor A { int 5 }", {"missing identifier after 'int'."}},
        {"actor A { x = new int }", {"<new> can only create reference type: use native or actor type."}},
        {"actor A { handle 5 }", {"wrong <handle> decl"}},
        {"actor A { gadget eTimer 5 }", {"nameless gadgets are no longer supported"}},
        {"actor A { gadget 5 }", {"wrong gadget class"}},
        {"actor A { print(\"a\\tb\") }", {"unknown escape sequence 't'."}},
        {"actor A { handle \"a\\tb\".m() {} }", {}},
        {"actor A {}\nB", {"parse error, expecting `end of file'", "junk at the end of file."}},
        {"actor A { x = }", {"parse error"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(messages(c.source), c.expect) << c.source;
}

TEST(Parser, ReportHoldsNineteenMessagesThenMoreAndTheSummary)
{
    std::string source = "actor A {\n";
    for (int i = 0; i < 25; ++i)
        source += "final final state S" + std::to_string(i) + " {}\n";
    source += "}\n";
    std::string expect;
    for (int i = 0; i < 19; ++i)
        expect += eFS::getLocalCommonPath().c_str() + std::string("t.def(") + std::to_string(i + 2) +
                  ",6):  duplicated modifier <final> present.\n";
    // Only the printed messages are cut off. The summary still counts all 25 errors, including the
    // six that "more" stands for.
    expect += "  --- more --- \n\nparse - 25 error(s)\n\nwhile compiling 'master.def'";
    EXPECT_EQ(parse(source).fatal, expect);

    // A phase without errors leaves nothing behind for the next one.
    EXPECT_EQ(parse("actor A {}").fatal, "");
    EXPECT_EQ(errmgrNumErrors(), 0);
}

TEST(Parser, GenericSyntaxErrorGivesWayOnItsOwnLine)
{
    testing::internal::CaptureStdout();
    // Ends whatever phase earlier tests left open, since leftover errors would change the count of
    // 3 expected below.
    FATAL_TEXT(errmgrEnd("parse"));
    testing::internal::GetCapturedStdout();
    errmgrSetMasterFileName("m");
    // yyerror takes only a text and gets its position from this global, so it must be set before
    // each call. yyerror2 is given its position as an argument.
    yylloc = yyltype{3, 4, 3, 5, "t.def", nullptr};
    yyerror("parse error");
    yyerror2(yyltype{5, 1, 5, 2, "t.def", nullptr}, "late");
    yylloc = yyltype{7, 2, 7, 3, "t.def", nullptr};
    yyerror("parse error");
    yyerror2(yyltype{7, 9, 7, 9, "t.def", nullptr}, "specific");
    yyerrorFlush();
    testing::internal::CaptureStdout();
    std::string report = FATAL_TEXT(errmgrEnd("parse"));
    testing::internal::GetCapturedStdout();
    std::string p = eFS::getLocalCommonPath().c_str();
    EXPECT_EQ(report, p + "t.def(3,4):  parse error\n" + p + "t.def(5,1):  late\n" + p +
                          "t.def(7,9):  specific\n\nparse - 3 error(s)\n\nwhile compiling 'm'");
}

TEST(Parser, ReturnScansByTheBodyItIsIn)
{
    // In a body that returns a value "return" takes the expression after it;
    // in a handler it stands alone and the value is a statement of its own.
    Parsed p = parse("actor A { int f() { return 1 } enter { return 1 } }");
    EXPECT_EQ(p.fatal, "");
    // The two patterns differ in nesting. Here the literal sits inside the braces of the return
    // node; in the second it follows at the same indentation, as a sibling. The leading blanks are
    // part of the match, so a change to the dump's indentation breaks both.
    EXPECT_NE(p.dump.find("            return void\n            {\n                literal int '1'\n"), std::string::npos)
        << p.dump;
    EXPECT_NE(p.dump.find("            return void\n            literal int '1'\n"), std::string::npos) << p.dump;
}

TEST(SyntaxTree, ChainsDimsAndOwnership)
{
    testing::internal::CaptureStdout();
    FATAL_TEXT(errmgrEnd("parse")); // nothing left from earlier tests
    testing::internal::GetCapturedStdout();
    Context context;
    yyltype at = {1, 0, 1, 0, "t.def", nullptr};
    // Declarations and statements interleaved, as a state body holds them.
    Kind kinds[] = {K_FIELD, K_ASSIGN, K_STATE, K_FN_INVOKE, K_GADGET, K_IF};
    // The chain starts out null, so the first glueChains call has to accept an empty left side.
    // Six rounds then give a length of 6.
    StxNode* list = nullptr;
    for (Kind k : kinds)
        list = glueChains(list, new StxNode(at, k));
    EXPECT_EQ(length(list), 6);
    EXPECT_EQ(StxNode::computeListLength(nullptr), 0);
    EXPECT_EQ(findNodeInList(list, K_GADGET)->kind, K_GADGET);
    EXPECT_EQ(findNodeInList(list, K_WHILE), nullptr);
    StxNode* parts[2];
    // Sorts the one chain into two while keeping the relative order: declarations go to parts[0],
    // statements to parts[1]. Afterwards the nodes are reached and deleted through the two parts,
    // no longer through list.
    splitList(parts, list, K_CODE);
    std::vector<Kind> decls, code;
    for (StxNode* n = parts[0]; n; n = n->next)
        decls.push_back(n->kind);
    for (StxNode* n = parts[1]; n; n = n->next)
        code.push_back(n->kind);
    EXPECT_EQ(decls, (std::vector<Kind>{K_FIELD, K_STATE, K_GADGET}));
    EXPECT_EQ(code, (std::vector<Kind>{K_ASSIGN, K_FN_INVOKE, K_IF}));
    EXPECT_EQ(last(parts[1])->kind, K_IF);
    delete parts[0];
    delete parts[1];

    StxNode n(at, K_LOCAL);
    n.setDims(3);
    EXPECT_EQ(n.dims, 3);
    testing::internal::CaptureStdout();
    // 300 is over the limit of 255, so the value is clamped and one error is recorded at the
    // node's own position, (1,0). The count of 1 below relies on the drain at the start of this
    // test.
    n.setDims(300);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(n.dims, 255);
    EXPECT_EQ(errmgrNumErrors(), 1);
    errmgrSetMasterFileName("m");
    // The phase name passed in heads the summary line, so it need not be "parse".
    EXPECT_EQ(FATAL_TEXT(errmgrEnd("semantic check1")),
              eFS::getLocalCommonPath().c_str() + std::string("t.def(1,0):  maximum array depth (255) reached.\n\nsemantic check1 - 1 error(s)\n\n"
                                                                "while compiling 'm'"));

    // A very long left-leaning expression is freed without deep recursion.
    StxNode* e = new StxNode(at, K_LITERAL, T_INT, 0);
    // Each round puts the whole previous tree under a new operator, which ends in 200000 levels
    // and 400001 nodes. A destructor that called itself once per level could exhaust the stack
    // here.
    for (int i = 0; i < 200000; ++i)
        e = new StxNode(at, K_BIN_OP, (unsigned char)0, e, new StxNode(at, K_LITERAL, T_INT, i));
    delete e;
}

#include "engine/core/Platform.h"
#include "platform/disc/disc.h"

TEST(Parser, SourceFromTheDiscWithIncludesAndDependencies)
{
    const RestoreDiscRoot restoreRoot;
    std::string root = makeTempDir("parse");
    // Files are written below media, while the parser is given paths relative to that folder. The
    // include supplies both FAST and SET, so the enter body only parses if its definitions reach
    // the including file.
    writeTestFile(root + "/media/scripts/rider.def", "import scripts.base.Walker\n#include \"common.def\"\n"
                                                      "actor Rider extends Walker {\n"
                                                      "    actor scripts.Horse horse(\"h\")\n"
                                                      "    enter { SET(_speed, FAST) }\n"
                                                      "}\n");
    writeTestFile(root + "/media/scripts/common.def", "#define FAST 3\n#macro SET(f, v) { f = v }\n");
    discSetRoot(root.c_str());
    initLoadingSema();
    eFS::shutdown();
    Context context;
    scannerSetContext(&context);
    StxNode* tree = parserParse(&context, "scripts/rider.def");
    scannerSetContext(nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->kind, K_IMPORT);
    StxNode* actor = findNodeInList(tree, K_ACTOR);
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->file, "scripts/rider.def");
    EXPECT_EQ(actor->line, 3);
    std::ostringstream os;
    actor->D->next->dump(os);
    // SET(_speed, FAST) has become _speed = 3: the macro is expanded and the define inside its
    // argument is replaced as well.
    EXPECT_EQ(os.str(), "enter_fn void\n{\n    <null>\n    <null>\n    <null>\n    block void\n    {\n"
                        "        assign void '_speed'\n        {\n            literal int '3'\n        } // assign\n"
                        "    } // block\n} // enter_fn\n");
    ASSERT_EQ(context.includedFiles.count, 1);
    EXPECT_EQ(context.includedFiles[0], eString("scripts/common.def"));
    // The import and the type of the horse reference are recorded in source order, and only the
    // first is marked as an import. "extends Walker" adds no third entry.
    ASSERT_EQ(context.parsedDependencies.count, 2);
    EXPECT_EQ(context.parsedDependencies[0].name, eString("scripts.base.Walker"));
    EXPECT_TRUE(context.parsedDependencies[0].isImport);
    EXPECT_EQ(context.parsedDependencies[1].name, eString("scripts.Horse"));
    EXPECT_FALSE(context.parsedDependencies[1].isImport);
    delete tree;

    // A source that is not on the disc is the file system's fatal error.
    scannerSetContext(&context);
    std::string missing = FATAL_TEXT(parserParse(&context, "scripts/none.def"));
    // The fatal error left parserParse early, so the test closes the scanner's file itself, while
    // the context is still set.
    scannerCloseFile();
    scannerSetContext(nullptr);
    EXPECT_NE(missing.find("File not found"), std::string::npos) << missing;
    eFS::shutdown();
}
