/*
 * Runs short script texts through the scanner and preprocessor and compares the result as plain
 * strings. The tokens helper turns a text into "number:text" pairs and can report how many errors
 * the text raised, so a test states its whole expectation in one line. The last test calls the
 * preprocessor directly, for file names and for the position an error message carries.
 */
#include "script/compiler/Context.h"
#include "script/compiler/Preprocessor.h"
#include "script/compiler/errmgr.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// Every token's number and text, "number:text" joined by blanks.
std::string tokens(const char* text, int* errors = nullptr)
{
    Context context;
    // The error count keeps growing through the whole program, so only the difference across this
    // text is reported.
    int before = errmgrNumErrors();
    // Capturing keeps error messages out of the test output. The captured text is dropped below,
    // but it must be fetched, as a capture left open would break the next one.
    testing::internal::CaptureStdout();
    Preprocessor pp(&context, "t.def", text, (long long)std::strlen(text));
    std::string out;
    Token t;
    // Token number 0 marks the end of the text.
    while ((t.token = pp.getToken(t.value, t.loc)) != 0)
    {
        if (!out.empty())
            out += ' ';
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
    // Single characters come out under their character code, so '=' is 61. Times become frames at
    // 30 a second: 3s is 90 and 0.5m is 900. An exponent takes no sign, so 2e-3 is three tokens.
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
    // The number survives, while the letter stuck to it yields one error and no token.
    EXPECT_EQ(tokens("5x", &errors), "322:5");
    EXPECT_EQ(errors, 1);
}

TEST(Preprocessor, DefinesMacrosAndIncludes)
{
    int errors = 0;
    EXPECT_EQ(tokens("#define N 3\n#define M -2.5\nN M", &errors), "322:3 321:-2.500000");
    EXPECT_EQ(errors, 0);
    // A second definition is an error and the first value stays.
    EXPECT_EQ(tokens("#define N 3\n#define N 4\nN", &errors), "322:3");
    EXPECT_EQ(errors, 1);
    tokens("#define K - x\n", &errors);
    EXPECT_EQ(errors, 1);

    const char* macros = "#macro F(a) { one a }\n#macro F(a, b) { two a b }\n";
    // Macros of one name are told apart by their number of arguments.
    EXPECT_EQ(tokens((std::string(macros) + "F(1) F(1, 2)").c_str(), &errors), "324:one 322:1 324:two 322:1 322:2");
    EXPECT_EQ(errors, 0);
    // No F takes zero arguments: the name comes through as a plain identifier, its parentheses are
    // swallowed and one error is counted.
    EXPECT_EQ(tokens((std::string(macros) + "F() z").c_str(), &errors), "324:F 324:z");
    EXPECT_EQ(errors, 1);
    // Commas inside nested parentheses or braces do not split arguments, so a is g(1, 2) and b is
    // {3, 4}.
    EXPECT_EQ(tokens("#macro G(a, b) { a | b }\nG(g(1, 2), {3, 4})"), "324:g 40:( 322:1 44:, 322:2 41:) 124:| 123:{ 322:3 "
                                                                        "44:, 322:4 125:}");
    EXPECT_EQ(tokens("#macro P(a, b) { a##b }\nP(x, 7) P(x, y)"), "324:x7 324:xy");
    EXPECT_EQ(tokens("#macro E(a) { }\nE(1 2) q"), "324:q");
    // Recursion ends.
    tokens("#macro R(a) { R(a) }\nR(1)", &errors);
    EXPECT_GE(errors, 1);
}

TEST(Preprocessor, IncludesAndErrors)
{
    // An include is looked up beside the including file, unless its name already has a folder.
    EXPECT_EQ(Preprocessor::buildFileName("a/b/main.def", "inc.def"), eString("a/b/inc.def"));
    EXPECT_EQ(Preprocessor::buildFileName("a\\main.def", "x/inc.def"), eString("x/inc.def"));
    EXPECT_EQ(Preprocessor::buildFileName("main.def", "inc.def"), eString("inc.def"));

    Context context;
    Preprocessor pp(&context, "x.ini", "k", 1);
    Token t;
    t.token = pp.getToken(t.value, t.loc);
    EXPECT_FATAL(pp.error("bad.", &t), "Preprocessor error:\nx.ini(1): bad.\ntoken:\nx.ini(1,0).");
    EXPECT_FATAL(pp.error("bad.", nullptr), "Preprocessor error:\nx.ini(1): bad.");
}
