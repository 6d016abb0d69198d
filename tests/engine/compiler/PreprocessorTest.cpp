/*
 * Runs short sources through the preprocessor, which delivers scanned tokens with defines, macros
 * and includes already applied, and compares the tokens, their positions and the reported errors.
 * Helpers pull tokens until number 0 marks the end and join them into one string. Errors don't
 * stop a run: they pile up in the error manager across calls until a helper ends the phase and
 * returns the report. Tests that compare a whole report therefore end the previous phase first.
 * Cases that need real files build a temporary disc.
 */
#include "engine/script/codegen/Context.h"
#include "engine/compiler/Preprocessor.h"
#include "engine/compiler/errmgr.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::string phaseReport();
// Every token's number and text, "number:text" joined by blanks.
std::string tokens(const char* text, int* errors = nullptr)
{
    Context context;
    // Errors from earlier calls may still be pending, so only the difference is handed back. This
    // function never ends the phase, which lets a test collect the messages of several calls in
    // one report.
    int before = errmgrNumErrors();
    testing::internal::CaptureStdout();
    Preprocessor pp(&context, "t.def", text, (long long)std::strlen(text));
    std::string out;
    Token t;
    while ((t.token = pp.getToken(t.value, t.loc)) != 0)
    {
        if (!out.empty())
            out += ' ';
        // Single-character tokens carry their character code as number, so "=" appears as "61:=".
        out += std::to_string(t.token) + ":" + t.getContent().c_str();
    }
    testing::internal::GetCapturedStdout();
    if (errors)
        *errors = errmgrNumErrors() - before;
    return out;
}
} // namespace

TEST(Scanner, TokensAndLiterals)
{
    // A semicolon starts a comment, so "a;b" gives just a. Suffixes scale numbers: s multiplies by
    // 30 (3s is 90), m by 1800 (0.5m is 900), and f leaves the value alone. An exponent takes no
    // sign, so "2e-3" falls apart into 2.0, a minus and 3. Digits followed by an underscore become
    // a name, as 5_y shows.
    struct
    {
        const char* text;
        const char* expect;
    } cases[] = {
        {"a;b", "324:a"},
        {"x.5", "324:x 321:0.500000"},
        {"x.5_y", "324:x 46:. 324:5_y"},
        {"3s 0.5m 2e3 10f", "322:90 321:900.000000 321:2000.000000 322:10"},
        {"2e-3", "321:2.000000 45:- 322:3"},
        {"a>>>=b <= != && ++", "324:a 278:>>> 61:= 324:b 281:<= 280:!= 274:&& 317:++"},
        {"void int beginSession return", "290:void 325:int 269:beginSession 273:areturn"},
        {"\"a b\" /* c\n d */ e // f\n g", "323:a b 324:e 324:g"},
        {"x /* open", "324:x"},
    };
    for (auto& c : cases)
        EXPECT_EQ(tokens(c.text), c.expect) << c.text;
    int errors = 0;
    // A letter that is no known suffix is dropped with an error, and the number before it is kept.
    // That error stays pending after this test.
    EXPECT_EQ(tokens("5x", &errors), "322:5");
    EXPECT_EQ(errors, 1);
}

// Where each token starts ("text@line:column") after comments of each form,
// line ends of each kind and the end of the text.
TEST(Scanner, PositionsAfterComments)
{
    // Lines count from 1 and columns from 0, with the last column exclusive: "ab" at the start is
    // 1:0-2. A tab is one column wide, "\r\n" is one line end, and line ends inside a block
    // comment count too.
    auto positions = [](const char* text) {
        Context context;
        Preprocessor pp(&context, "t.def", text, (long long)std::strlen(text));
        std::string out;
        Token t;
        while ((t.token = pp.getToken(t.value, t.loc)) != 0)
            out += std::string(out.empty() ? "" : " ") + t.getContent().c_str() + "@" +
                   std::to_string(t.loc.first_line) + ":" + std::to_string(t.loc.first_column) + "-" +
                   std::to_string(t.loc.last_column);
        return out;
    };
    struct
    {
        const char* text;
        const char* expect;
    } cases[] = {
        {"a // c\nb", "a@1:0-1 b@2:0-1"},
        {"ab;c d\n  bc", "ab@1:0-2 bc@2:2-4"},
        {"a // end", "a@1:0-1"},
        {"a //", "a@1:0-1"},
        {"x\r\n// c\r\n yz", "x@1:0-1 yz@3:1-3"},
        {"a//\n\n;\n\tb", "a@1:0-1 b@4:1-2"},
        {"a ;\nb /* x\ny */ c // t\n", "a@1:0-1 b@2:0-1 c@3:5-6"},
        {"// only\n// two\n", ""},
        {"q/", "q@1:0-1 /@1:1-2"},
        {"name(x.y_2)\t\r\n\n  last", "name@1:0-4 (@1:4-5 x@1:5-6 .@1:6-7 y_2@1:7-10 )@1:10-11 last@3:2-6"},
        {"  \t a1 \n", "a1@1:4-6"},
        {"a", "a@1:0-1"},
    };
    for (auto& c : cases)
        EXPECT_EQ(positions(c.text), c.expect) << c.text;
}

TEST(Preprocessor, DefinesMacrosAndIncludes)
{
    int errors = 0;
    // In a define the minus is folded into the number, giving one token. The scanner alone
    // delivers the sign separately.
    EXPECT_EQ(tokens("#define N 3\n#define M -2.5\nN M", &errors), "322:3 321:-2.500000");
    EXPECT_EQ(errors, 0);
    // The first definition wins; the second is reported and ignored.
    EXPECT_EQ(tokens("#define N 3\n#define N 4\nN", &errors), "322:3");
    EXPECT_EQ(errors, 1);
    tokens("#define K - x\n", &errors);
    EXPECT_EQ(errors, 1);

    // Macros of one name can coexist when their argument counts differ, and the call's count
    // selects the version.
    const char* macros = "#macro F(a) { one a }\n#macro F(a, b) { two a b }\n";
    EXPECT_EQ(tokens((std::string(macros) + "F(1) F(1, 2)").c_str(), &errors), "324:one 322:1 324:two 322:1 322:2");
    EXPECT_EQ(errors, 0);
    // With no version for zero arguments, the name comes through as an ordinary token, the
    // parentheses are swallowed and scanning goes on at z.
    EXPECT_EQ(tokens((std::string(macros) + "F() z").c_str(), &errors), "324:F 324:z");
    EXPECT_EQ(errors, 1);
    // Commas inside nested parentheses or braces don't split arguments, so G receives g(1, 2) and
    // {3, 4}, braces included.
    EXPECT_EQ(tokens("#macro G(a, b) { a | b }\nG(g(1, 2), {3, 4})"), "324:g 40:( 322:1 44:, 322:2 41:) 124:| 123:{ 322:3 "
                                                                        "44:, 322:4 125:}");
    // Pasting makes one name token out of both sides, even when the right one is a number.
    EXPECT_EQ(tokens("#macro P(a, b) { a##b }\nP(x, 7) P(x, y)"), "324:x7 324:xy");
    EXPECT_EQ(tokens("#macro E(a) { }\nE(1 2) q"), "324:q");
    // Recursion ends.
    tokens("#macro R(a) { R(a) }\nR(1)", &errors);
    EXPECT_GE(errors, 1);
}

TEST(Preprocessor, IncludesAndErrors)
{
    // A bare name is looked up next to the including file, with either kind of slash. A name with
    // a folder of its own is taken as it stands.
    EXPECT_EQ(Preprocessor::buildFileName("a/b/main.def", "inc.def"), eString("a/b/inc.def"));
    EXPECT_EQ(Preprocessor::buildFileName("a\\main.def", "x/inc.def"), eString("x/inc.def"));
    EXPECT_EQ(Preprocessor::buildFileName("main.def", "inc.def"), eString("inc.def"));

    Context context;
    Preprocessor pp(&context, "x.ini", "k", 1);
    Token t;
    t.token = pp.getToken(t.value, t.loc);
    // Given a token, the text also shows where that token starts; with null that part is left out.
    EXPECT_FATAL(pp.error("bad.", &t), "Preprocessor error:\nx.ini(1): bad.\ntoken:\nx.ini(1,0).");
    EXPECT_FATAL(pp.error("bad.", nullptr), "Preprocessor error:\nx.ini(1): bad.");
}

#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/compiler/scan.h"

#include <cstdio>

namespace {
// The messages the phase collected, as the error manager reports them.
std::string phaseReport()
{
    // Set each time because the summary quotes it, and ParserTest-style reports would otherwise
    // differ by name.
    errmgrSetMasterFileName("m");
    std::string r = FATAL_TEXT(errmgrEnd("parse"));
    return r;
}

std::string prefix()
{
    return eFS::getLocalCommonPath().c_str();
}

// A disc of its own with the given files below its media folder.
struct ScriptDisc
{
    // Declared first, so it is set up before the constructor body changes the root and destroyed
    // last, after the destructor's eFS::shutdown().
    RestoreDiscRoot restoreRoot;
    explicit ScriptDisc(std::vector<std::pair<std::string, std::string>> files)
    {
        root = makeTempDir("scripts");
        for (auto& f : files)
            writeTestFile(root + "/media/" + f.first, f.second);
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
    }
    ~ScriptDisc() { eFS::shutdown(); }
    std::string root;
};

// Works on the caller's preprocessor, so the same object can be restarted and drained again.
std::string drain(Preprocessor& pp)
{
    std::string out;
    Token t;
    while ((t.token = pp.getToken(t.value, t.loc)) != 0)
        out += (out.empty() ? "" : " ") + std::string(t.getContent().c_str());
    return out;
}
} // namespace

TEST(Scanner, ReturnTokenAndUnterminatedLiterals)
{
    phaseReport(); // nothing left from earlier tests
    Context context;
    scannerSetContext(&context);
    // tokens() makes a context of its own, so this shows the default and not a setting of the
    // context above.
    EXPECT_EQ(tokens("return"), "273:areturn"); // a fresh context
    std::string text = "return";
    Preprocessor pp(&context, "r.def", text.c_str(), (long long)text.size());
    Token t;
    // Takes effect when the word is scanned, even though pp already exists. After the restart the
    // same source gives the other token.
    scannerSetReturnToken(VOID_RETURN_TK);
    EXPECT_EQ(t.token = pp.getToken(t.value, t.loc), VOID_RETURN_TK);
    EXPECT_EQ(t.getContent(), eString("vreturn"));
    pp.restart();
    scannerSetReturnToken(ARG_RETURN_TK);
    EXPECT_EQ(pp.getToken(t.value, t.loc), ARG_RETURN_TK);
    scannerSetContext(nullptr);

    EXPECT_EQ(tokens("\"abc"), "323:abc");
    EXPECT_EQ(tokens("x \"ab\ny"), "324:x 323:ab 324:y");
    EXPECT_EQ(tokens("5fx 7"), "322:5 322:7");
    // A literal longer than the number buffer is consumed whole.
    EXPECT_EQ(tokens((std::string(300, '1') + " z").c_str()).substr(0, 4), "322:");
    // An unterminated string is reported where its quote opens, a bad suffix at the suffix itself.
    // The 300-digit number adds no error.
    EXPECT_EQ(phaseReport(), prefix() + "t.def(1,0):  end-of-file while parsing string literal.\n" + prefix() +
                                 "t.def(1,2):  end-of-line while parsing string literal.\n" + prefix() +
                                 "t.def(1,2):  bad suffix 'x'.\n\nparse - 3 error(s)\n\nwhile compiling 'm'");
}

TEST(Preprocessor, MessagesOfDefinesAndMacros)
{
    phaseReport();
    tokens("#define N 3\n#define N 4\nN");
    tokens("#macro F(a) { one a }\n#macro F(a, b) { two a b }\nF()");
    tokens("#macro R(a) { R(a) }\nR(1)");
    tokens("#macro D(a, a) { }\n#macro D(b, c) { }\n");
    std::string p = prefix();
    EXPECT_EQ(phaseReport(), p + "t.def(2,8):  duplicated <define> 'N'.\n" + p +
                                 "t.def(3,0):  version of macro 'F'/0 not found.\npossibilities:\nF/1( a )\n"
                                 "F/2( a, b )\n\n" +
                                 p + "t.def(1,14):  infinity recursion calling 'R/1( a )'.\n" + p +
                                 "t.def(1,12):  argname duplicated\n" + p +
                                 "t.def(2,17):  <macro> 'D/2( b, c )' redefined.\n\nparse - 5 error(s)\n\n"
                                 "while compiling 'm'");
}

TEST(Preprocessor, NestedIncludesReplayWithoutReopening)
{
    ScriptDisc disc({{"scripts/main.def", "#include \"a.def\"\nA B C M(z)\n"},
                     {"scripts/a.def", "#define A 1\n#include \"sub/b.def\"\n"},
                     {"sub/b.def", "#define B 2\n#include \"c.def\"\n"},
                     {"sub/c.def", "#macro M(x) { x##x }\n#define C 3\n"}});
    Context context;
    Preprocessor pp(&context, "scripts/main.def");
    EXPECT_EQ(drain(pp), "1 2 3 zz");
    // Listed in the order of opening, each file before those that it includes.
    ASSERT_EQ(context.includedFiles.count, 3);
    EXPECT_EQ(context.includedFiles[0], eString("scripts/a.def"));
    EXPECT_EQ(context.includedFiles[1], eString("sub/b.def"));
    EXPECT_EQ(context.includedFiles[2], eString("sub/c.def"));
    // The second pass takes its includes from the scanners already made: the
    // files are gone from the disc and the list does not grow.
    for (const char* f : {"scripts/a.def", "sub/b.def", "sub/c.def"})
        std::remove((disc.root + "/media/" + f).c_str());
    pp.restart();
    EXPECT_EQ(drain(pp), "1 2 3 zz");
    EXPECT_EQ(context.includedFiles.count, 3);
}

TEST(Preprocessor, HostileSourcesEndInErrors)
{
    phaseReport();
    ScriptDisc disc(std::vector<std::pair<std::string, std::string>>{{"self.def", "#include \"self.def\"\nx\n"}});
    Context context;
    // Ended before the tokens() calls below, which start captures of their own.
    testing::internal::CaptureStdout();
    {
        Preprocessor pp(&context, "self.def");
        // Every level of the self-inclusion yields its x once the depth cap
        // stops the chain.
        std::string out = drain(pp);
        // The outermost file plus 64 nested ones make 65. The level whose include is refused still
        // delivers its own x.
        EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 65);
    }
    testing::internal::GetCapturedStdout();
    // A macro that doubles itself stops at the expansion budget.
    tokens("#macro G(a) { G(a a) G(a a) }\nG(1)");
    // Unterminated comment, string and macro body at the end of the file.
    EXPECT_EQ(tokens("a /* b"), "324:a");
    EXPECT_EQ(tokens("#macro H(a) { a"), "");
    EXPECT_EQ(tokens("#macro H(a) { a }\nH(1"), "");
    // A long report is cut after 19 messages, so these texts are only found while the sources
    // above stay below that number.
    std::string report = phaseReport();
    EXPECT_NE(report.find("include files nested too deep (64)."), std::string::npos) << report;
    EXPECT_NE(report.find("unexpected <end of file> in definition of macro 'H'."), std::string::npos) << report;
    EXPECT_NE(report.find("<end of file> while parsing macro args."), std::string::npos) << report;
}
