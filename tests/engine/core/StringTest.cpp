/*
 * Checks eString, eStringW and the free text helpers: shared buffers and their growth, building
 * from numbers and formats, substrings, splitting, wildcards and conversion between narrow and
 * wide text. The buffer tests look at capacity and refCount directly, so they depend on the exact
 * allocation and not only on the resulting text. The wildcard matcher is tested by a table, by
 * comparison with recursiveMatch over all short texts and patterns, and by a long pattern that
 * must still finish.
 */
#include "engine/core/String.h"
#include "support/TestSupport.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

TEST(String, CopyOnWriteAndExactGrowth)
{
    // Other strings may hold the shared empty buffer too, so its count is compared with the value
    // on entry and not with a fixed number.
    int emptyCount = eString::StringBuffer::empty()->refCount;
    {
        eString s;
        s += "abc";
        // Three letters and the terminator make 4: growth leaves no slack.
        EXPECT_EQ(s.buffer()->capacity, 4);
        EXPECT_EQ(eString::StringBuffer::empty()->refCount, emptyCount);
    }
    eString one("x");
    one += 'y';
    EXPECT_EQ(one.buffer()->capacity, 3);
    one += 'z';
    EXPECT_EQ(one.buffer()->capacity, 4);
    EXPECT_EQ(one, "xyz");

    eString a("shared");
    eString b(a);
    EXPECT_EQ(a.buffer(), b.buffer());
    EXPECT_EQ(a.buffer()->refCount, 2);
    // The append gives b a buffer of its own, so a keeps its text and its count falls from 2 to 1.
    b += "!";
    EXPECT_EQ(a, "shared");
    EXPECT_EQ(b, "shared!");
    EXPECT_NE(a.buffer(), b.buffer());
    EXPECT_EQ(a.buffer()->refCount, 1);

    eString c(a);
    EXPECT_EQ(c.replace('s', 's'), 0);
    EXPECT_EQ(c.buffer(), a.buffer()); // no copy was made
    a = a; // self-assignment is safe
    EXPECT_EQ(a, "shared");
    // The source is the very buffer that has to grow, so the six old letters must still be
    // readable while they are appended.
    a += a;
    EXPECT_EQ(a, "sharedshared");
}

TEST(String, Construction)
{
    // Numbers read as printf's "%i" writes them, the extremes included.
    for (int n : {0, 7, -42, 1000000, INT_MAX, INT_MIN, -1})
    {
        // The longest text is that of INT_MIN, 11 characters and the terminator.
        char want[16];
        std::snprintf(want, sizeof want, "%i", n);
        EXPECT_EQ(eString(n), want);
        EXPECT_EQ(eString(n).length(), int(std::strlen(want)));
    }
    EXPECT_EQ(eString('-', 3), "---");
    EXPECT_EQ(eString('-', 0).buffer(), eString::StringBuffer::empty());
    eString n;
    n.create("abcdef", 3);
    EXPECT_EQ(n, "abc");
    eString f;
    f.printf("%s=%d", "x", 5);
    EXPECT_EQ(f, "x=5");
    std::string big(3000, 'q');
    f.printf("%s", big.c_str());
    // Formatting stops at 2047 characters; the other 953 are dropped.
    EXPECT_EQ(f.length(), 2047);
}

TEST(String, SubstringsAndSearches)
{
    eString abc("abc");
    // A count beyond the length gives an empty string, not a shortened one: right(5) of three
    // letters is "", while right(3) is all of them. A negative start gives an empty string as
    // well.
    struct Case
    {
        eString got;
        const char* want;
    } cases[] = {
        {abc.right(5), ""}, {abc.right(3), "abc"}, {abc.right(0), ""},   {abc.mid(3, 1), ""},
        {abc.mid(-1, 2), ""}, {abc.mid(1, 1), "b"}, {abc.left(0), ""},   {abc.left(2), "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);

    eString path("a/b/c.txt");
    EXPECT_EQ(path.findChar('/'), 1);
    EXPECT_EQ(path.findChar('/', 2), 3);
    EXPECT_EQ(path.findLastChar('/'), 3);
    // The second argument is the lowest index looked at. From 4 on there is only "c.txt", which
    // has no slash.
    EXPECT_EQ(path.findLastChar('/', 4), -1);
    EXPECT_EQ(path.findSubString("c.t"), 4);
    EXPECT_EQ(path.findSubString("zz"), -1);
    EXPECT_TRUE(path.startsWith("a/b"));
    EXPECT_FALSE(path.startsWith("A/B"));
    EXPECT_TRUE(path.istartsWith("A/B"));
}

TEST(String, CaseChanges)
{
    eString s("ABC\xC9z");
    s.makeLower();
    EXPECT_EQ(s, "abc\xC9z"); // bytes above 127 stay
    eStringW w(u"ab\u00E9");
    w.makeUpper();
    EXPECT_EQ(w, eStringW(u"AB\u00E9"));
}

TEST(String, SplitJoinTrimReplace)
{
    eArray<eString> parts = splitByToken("a,b,", ',');
    // The number of parts is the number of separators plus one, so a trailing comma gives an empty
    // last part and an empty text gives one part.
    ASSERT_EQ(parts.count, 3);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b");
    EXPECT_EQ(parts[2], "");
    // Joining writes a space after each separator, so it is not the exact reverse of splitting.
    EXPECT_EQ(concatByToken(parts, ','), "a, b, ");
    EXPECT_EQ(splitByToken("", ',').count, 1);

    eArray<eString> lead;
    lead.add("");
    lead.add("x");
    // No separator is written while the result is still empty, so a leading empty part leaves no
    // trace.
    EXPECT_EQ(concatByToken(lead, ';'), "x");

    EXPECT_EQ(trimString("  hi there \t", -1), "hi there");
    // The second argument limits the text before trimming: the first four characters are "  hi".
    // With -1 the whole text is used.
    EXPECT_EQ(trimString("  hi there", 4), "hi");
    EXPECT_EQ(replaceSubstr("one two two", "two", "2"), "one 2 two");
    EXPECT_EQ(replaceSubstr("one", "zz", "2"), "one");

    char buf[] = " \t padded \r\n";
    EXPECT_STREQ(strtrim(buf), "padded");
    char16_t wbuf[] = u"  wide \u00A0 ";
    // The no-break space is not trimmed, and trimming stops at it.
    EXPECT_EQ(eStringW(wcstrim(wbuf)), eStringW(u"wide \u00A0"));
}

TEST(String, TextTests)
{
    EXPECT_TRUE(strstarts("abc", "ab"));
    EXPECT_FALSE(strstarts("abc", "AB"));
    EXPECT_TRUE(stristarts("abc", "AB"));
    EXPECT_TRUE(striends("file.TGA", ".tga"));
    EXPECT_FALSE(striends("a", "abc"));
    const char* hay = "Hello World";
    EXPECT_EQ(stristr(hay, "WORLD"), hay + 6);
    // An empty text gives null even for an empty search text, where strstr would return the text.
    EXPECT_EQ(stristr("", ""), nullptr);
    EXPECT_EQ(stristr(hay, "xyz"), nullptr);
}

TEST(String, WildcardMatch)
{
    struct Case
    {
        const char* s;
        const char* p;
        bool match;
    } cases[] = {
        {"abc", "a*", true},   {"abc", "*c", true},    {"abc", "a?c", true}, {"abc", "*", true},
        {"abc", "abc", true},  {"ab", "a?c", false},   {"ABC", "abc", false}, {"", "*", true},
        {"", "", true},        {"abc", "a*b*c", true}, {"abc", "ab", false}, {"ab", "abc", false},
        {"a", "?", true},      {"", "?", false},       {"abcd", "*d", true}, {"abcd", "*x", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(strmatch(c.s, c.p), c.match) << c.s << " ~ " << c.p;
        EXPECT_EQ(strimatch(c.s, c.p), c.match);
        EXPECT_EQ(strmatch(c.s, c.p, true), c.match);
    }
}

// The rule as first written: each star tries every later position of the
// text. Exponential on many stars, so only for short texts here.
static bool recursiveMatch(const char* s, const char* p)
{
    for (;;)
    {
        char c = *p++;
        if (c == '*' && *p == 0)
            return true;
        if (*s == 0 && c == 0)
            return true;
        if (c == '*')
        {
            // Only positions that still have a character are tried, so a star with more pattern
            // behind it cannot stand at the end of the text. This is why "ab" fails against
            // "ab**".
            for (const char* t = s; *t; ++t)
                if (recursiveMatch(t, p))
                    return true;
            return false;
        }
        char sc = *s++;
        if ((c == '?' && sc != 0) || (c == sc && c != 0))
            continue;
        return false;
    }
}

TEST(String, WildcardMatchAgreesWithTheRecursiveRuleEverywhere)
{
    // Every text over {a,b} up to 5 letters against every pattern over
    // {a,b,?,*} up to 5 characters, star runs and trailing stars included.
    auto all = [](const char* letters, int maxLen) {
        std::vector<std::string> out{""};
        // The list grows while it is walked, so shorter strings come first. Two letters give
        // 1+2+4+8+16+32 = 63 texts, and four characters give 1365 patterns.
        for (size_t from = 0; from < out.size(); ++from)
            if (static_cast<int>(out[from].size()) < maxLen)
                for (const char* l = letters; *l; ++l)
                    out.push_back(out[from] + *l);
        return out;
    };
    std::vector<std::string> texts = all("ab", 5), patterns = all("ab?*", 5);
    // Only the first four mismatches are printed, but all of them are counted.
    int mismatches = 0;
    for (const std::string& p : patterns)
        for (const std::string& t : texts)
            if (strmatch(t.c_str(), p.c_str()) != recursiveMatch(t.c_str(), p.c_str()) && ++mismatches < 5)
                ADD_FAILURE() << '"' << t << "\" ~ \"" << p << '"';
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(strmatch("ab", "ab**"));
    EXPECT_TRUE(strmatch("abc", "ab**"));
}

TEST(String, WildcardMatchOfManyStarsEnds)
{
    // A hostile pattern from a data file: the recursive walk would try
    // billions of splits here before failing.
    std::string text(200, 'a');
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "*a";
    EXPECT_FALSE(strmatch(text.c_str(), (pattern + "b").c_str()));
    // One b at the end of the text makes the same pattern match, so the answer above is not just a
    // refusal of long patterns.
    EXPECT_TRUE(strmatch((text + "b").c_str(), (pattern + "b").c_str()));
}

TEST(String, WideConversions)
{
    char16_t w[4];
    // The two copies widen bytes above 127 differently: this one takes 0xE9 as unsigned, while
    // wcsncpystr sign-extends it to 0xFFE9.
    wcscpystr(w, "\xE9");
    EXPECT_EQ(w[0], 0x00E9);
    wcsncpystr(w, "\xE9", 4);
    EXPECT_EQ(w[0], 0xFFE9);

    char narrow[8];
    // The curly apostrophe becomes the plain one and is not cut to its low byte, 0x19.
    strcpywcs(narrow, u"it\u2019s");
    EXPECT_STREQ(narrow, "it's");

    EXPECT_EQ(wcsncmpstr(u"abc", "abd", 2), 0);
    EXPECT_LT(wcsncmpstr(u"abc", "abd", 3), 0);
    EXPECT_EQ(wcsncmpstr(u"ab", "ab", 10), 0);
    EXPECT_EQ(wcsncmpstr(u"\xFFE9", "\xE9", 1), 0); // the byte is sign-extended

    eStringW wide(eString("caf\xE9"));
    EXPECT_EQ(wide[3], 0x00E9);
    EXPECT_EQ(wide.toString(), "caf\xE9");
    eStringW f;
    f.printf("%d%%", 50);
    EXPECT_EQ(f, eStringW(u"50%"));
    EXPECT_EQ(eStringW(u"abc").right(2), eStringW(u"bc"));
    EXPECT_EQ(eStringW(u"abc").findChar(u'c'), 2);
    EXPECT_EQ(eStringW(u"abcabc").findSubString(u"ca"), 2);
    EXPECT_EQ(u'x' + eStringW(u"yz"), eStringW(u"xyz"));

    std::ostringstream os;
    os << eString("stream");
    EXPECT_EQ(os.str(), "stream");
}
