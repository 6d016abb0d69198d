// Cut-scene subtitles: the subtitle file's lines (good, bad and hostile),
// the breaking of long texts into pieces of at most two lines and their
// times, the pieces' places on screen and their pacing, and the demo disc's
// subtitles of "intro" in English and German through the screen gadget.
#include "engine/script/support/CompileSupport.h"

#include "engine/core/FS.h"
#include "engine/core/TextFileReader.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "game/sound/Movie.h"
#include "game/sound/RtcFile.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace
{
struct Entry
{
    const char* tag;
    const char16_t* text;
};

const Entry kEntries[] = {
    {"SHORT", u"Whoa there."},
    {"TWO", u"The grey mare waits by the gate, saddled and ready for a long ride."},
    {"THREE", u"The grey mare waits by the gate, saddled and ready for a long ride over the hills and far away to the "
              u"old oak"},
    {"FOUR", u"The grey mare waits by the gate, saddled and ready for a long ride over the hills and far away to the "
             u"old oak where the river bends twice and the path climbs past the mill to the top of the ridge"},
    {"PAIR", u"The grey mare waits by the gate, saddled and ready to go. Ride her over the hills and far away "
             u"to the old oak!"},
};

struct Subtitles : ::testing::Test
{
    void SetUp() override
    {
        createTheFont(FONT_BUILT_IN);
        saved.swap(theLang.entries);
        for (const Entry& e : kEntries)
        {
            eLangEntry le;
            le.tag = e.tag;
            le.text = eStringW(e.text);
            le.audioFlag = 0;
            le.used = false;
            theLang.entries.add(le);
        }
        theLang.sort();
    }
    void TearDown() override
    {
        theLang.entries.swap(saved);
        deleteTheFont();
    }
    eArray<eLangEntry> saved;
};

void readTags(eMovieText& m, const std::string& text)
{
    eTextFileReader reader(eString("movies\\test.txt"), text.data(), unsigned(text.size()), false);
    m.readTags(reader);
}

std::string narrow(const eStringW& s)
{
    return s.toString().c_str();
}

int lines(const eMovieSentence& s)
{
    return s.line3.isEmpty() ? (s.line2.isEmpty() ? 1 : 2) : 3;
}

// The rows the overlay's text quads start at, rounded.
std::set<int> g_rows;
void recordRow(int, int n, const float (*xyz)[3], const float (*)[2], const gfxColor*)
{
    float top = 1e9f;
    for (int i = 0; i < n; ++i)
        top = std::fmin(top, xyz[i][1]);
    if (n > 0)
        g_rows.insert(int(std::lround(top)));
}

// Each line's glyphs, outline and shadow lie a few units around its row:
// the middle of each cluster of rows is the line's row.
std::vector<int> lineRows(const std::set<int>& rows)
{
    std::vector<int> out;
    std::vector<int> cluster;
    auto close = [&]() {
        if (!cluster.empty())
            out.push_back((cluster.front() + cluster.back()) / 2);
        cluster.clear();
    };
    for (int y : rows)
    {
        if (!cluster.empty() && y - cluster.back() > 10)
            close();
        cluster.push_back(y);
    }
    close();
    return out;
}
} // namespace

TEST_F(Subtitles, LinesGiveTimesInFramesAndMinusOneIsABlank)
{
    eMovieText m;
    readTags(m, "; comment\n0:15 SHORT\n\n1:0 -1   // blank from here\n2:3\tTWO trailing words ignored\n");
    ASSERT_EQ(m.tags.count, 3);
    EXPECT_EQ(std::string(m.tags[0].tag.c_str()), "SHORT");
    EXPECT_EQ(m.tags[0].time, 15);
    EXPECT_EQ(std::string(m.tags[1].tag.c_str()), "-1");
    EXPECT_EQ(m.tags[1].time, 30);
    EXPECT_EQ(m.tags[2].time, 63);
    EXPECT_EQ(m.current, -1);
}

// Each bad file stops with the reader's error, naming the file and line;
// hostile lines (numbers beyond int, a tag far longer than any buffer, a
// line past the reader's 1023 characters) are the same plain errors.
TEST_F(Subtitles, BadLinesStopWithTheReadersErrors)
{
    const std::string longTag(1000, 'X');
    const struct
    {
        std::string file;
        std::string error;
    } cases[] = {
        {"0:10 SHORT\n0:10 TWO\n", "movies\\test.txt(2): Time of tag TWO not sorted correctly!"},
        {"0:10 SHORT\n0:09 TWO\n", "Time of tag TWO not sorted correctly!"},
        {"0:10 NOSUCH\n", "movies\\test.txt(1): tag not found <NOSUCH>."},
        {"0:10\n", "parse error <0:10>."},
        {"SHORT 0:10\n", "parse error <SHORT 0:10>."},
        {"0 10 SHORT\n", "parse error <0 10 SHORT>."},
        {"99999999999:0 SHORT\n", "parse error <99999999999:0 SHORT>."},
        {"71582789:0 SHORT\n", "parse error <71582789:0 SHORT>."},
        {"0:1 " + longTag + "\n", "tag not found <" + longTag + ">."},
        {"0:1 " + std::string(1100, 'Y') + "\n", "movies\\test.txt"},
    };
    for (const auto& c : cases)
    {
        eMovieText m;
        EXPECT_THAT(FATAL_TEXT(readTags(m, c.file)), HasSubstr(c.error)) << c.file.substr(0, 40);
    }
}

// A text that fits on one or two lines is one sentence; a single sentence
// that needs three lines is shown on three; one that needs four stops,
// naming the tag, the cut-scene and the text.
TEST_F(Subtitles, TextsAreLaidOutOnAtMostThreeLines)
{
    eMovieText m;
    readTags(m, "0:0 SHORT\n1:0 TWO\n2:0 THREE\n3:0 -1\n");
    m.breakLongSentences("film", 1.0f, 10.0f);
    ASSERT_EQ(m.sentences.count, 4);
    EXPECT_EQ(lines(m.sentences[0]), 1);
    EXPECT_EQ(narrow(m.sentences[0].line1), "Whoa there.");
    EXPECT_EQ(lines(m.sentences[1]), 2);
    EXPECT_EQ(lines(m.sentences[2]), 3);
    EXPECT_EQ(m.sentences[2].time, 60);
    EXPECT_EQ(narrow(m.sentences[1].line1 + m.sentences[1].line2),
              "The grey mare waits by the gate, saddled and ready for a long ride.");
    EXPECT_TRUE(m.sentences[3].line1.isEmpty() && m.sentences[3].line2.isEmpty());

    eMovieText four;
    readTags(four, "0:0 FOUR\n");
    const std::string fatal = FATAL_TEXT(four.breakLongSentences("film", 1.0f, 10.0f));
    EXPECT_THAT(fatal, HasSubstr("ERROR: Subtitle tag 'FOUR' can't fit into 3 lines.\n        - file 'film'\n"));
    EXPECT_THAT(fatal, HasSubstr("- subtext 'The grey mare waits"));
}

// Two sentences that fit on two lines each but not together become two
// pieces; the tag's span (the next tag's time, or 1.7 frames a character for
// the last tag) is shared by where each piece starts in the text.
TEST_F(Subtitles, LongTextsSplitAtSentenceEndsAndShareTheirSpan)
{
    const std::u16string pair = kEntries[4].text;
    const int secondStart = int(pair.find(u"Ride"));
    const int length = int(pair.size());

    eMovieText m;
    readTags(m, "1:0 PAIR\n3:0 -1\n");
    m.breakLongSentences("film", 1.0f, 10.0f);
    ASSERT_EQ(m.sentences.count, 3);
    EXPECT_EQ(m.sentences[0].time, 30);
    EXPECT_EQ(narrow(m.sentences[0].line1).rfind("The grey mare", 0), 0u);
    EXPECT_EQ(m.sentences[1].time, 30 + 60 * secondStart / length);
    EXPECT_EQ(narrow(m.sentences[1].line1).rfind("Ride her", 0), 0u);
    EXPECT_EQ(m.sentences[2].time, 90);

    eMovieText last;
    readTags(last, "1:0 PAIR\n");
    last.breakLongSentences("film", 1.0f, 10.0f);
    ASSERT_EQ(last.sentences.count, 2);
    const int span = int(1.7f * float(length));
    EXPECT_EQ(last.sentences[1].time, 30 + span * secondStart / length);
}

// One line is drawn at y 385, two at 370 and 400, three at 340, 370 and 400;
// each draw moves on by one sentence at most.
TEST_F(Subtitles, SentencesAreDrawnInTurnAtTheirRows)
{
    eMovieText m;
    readTags(m, "0:10 SHORT\n0:11 TWO\n0:12 THREE\n");
    m.breakLongSentences("film", 1.0f, 10.0f);
    ASSERT_EQ(m.sentences.count, 3);
    eRef<eDrawContext> dc = new eDrawContext();
    eImmediateTrace previous = setImmediateTrace(&recordRow);
    std::vector<std::set<int>> rows;
    auto draw = [&](int frame) {
        g_rows.clear();
        m.displayTag(frame, dc.get(), 1.0f, 10.0f, 1.0f);
        rows.push_back(g_rows);
    };
    draw(9);
    EXPECT_EQ(m.current, -1);
    EXPECT_TRUE(rows.back().empty());
    draw(50); // all three are due; only the first comes
    EXPECT_EQ(m.current, 0);
    draw(50);
    EXPECT_EQ(m.current, 1);
    draw(50);
    EXPECT_EQ(m.current, 2);
    setImmediateTrace(previous);

    EXPECT_EQ(lineRows(rows[1]), (std::vector<int>{385}));
    EXPECT_EQ(lineRows(rows[2]), (std::vector<int>{370, 400}));
    EXPECT_EQ(lineRows(rows[3]), (std::vector<int>{340, 370, 400}));
}

// The demo disc's subtitles of "intro": one file, its tags' texts English or
// German from the language tables. The screen finds the cut-scene of its
// state, names its file by the cut-scene's name, and shows nothing while
// the cut-scene does not play.
TEST(DemoSubtitles, TheIntroSubtitlesReadInBothLanguages)
{
    const std::string savedRoot = discGetRoot();
    const eString savedLang = theLang.getLangID();
    eArray<eLangEntry> savedEntries;
    savedEntries.swap(theLang.entries);
    createTheFont(FONT_BUILT_IN);
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();

    const char* source = "actor Film {\n"
                         "  gadget eRtcFile rtc\n"
                         "  gadget eMovie movie\n"
                         "  prop rtc.rtcName = \"intro\"\n"
                         "}\n";
    const struct
    {
        const char* lang;
        const char* first;
    } langs[] = {{"en", "The yard is quiet this morning."}, {"de", "Heute Morgen ist es still im Hof."}};
    for (const auto& l : langs)
    {
        theLang.reload(l.lang);
        ScriptActorWorld world;
        ASSERT_TRUE(world.compileActor(source));
        world.begin();
        eMovie* movie = world.gadget<eMovie>();
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->rtcFile, world.gadget<eRtcFile>());
        ASSERT_EQ(movie->text.tags.count, 5) << l.lang;
        EXPECT_EQ(movie->text.tags[3].time, 150);
        const eArray<eMovieSentence>& s = movie->text.sentences;
        ASSERT_EQ(s.count, 6) << l.lang;
        EXPECT_EQ(narrow(s[0].line1), l.first);
        EXPECT_EQ(s[0].time, 10);
        EXPECT_EQ(lines(s[1]), 2) << l.lang;
        // The long third text comes in two pieces within its span.
        EXPECT_EQ(s[3].time, 150);
        EXPECT_GT(s[4].time, 150);
        EXPECT_LT(s[4].time, 270);
        EXPECT_EQ(s[5].time, 270);

        eRef<eDrawContext> dc = new eDrawContext();
        movie->text.current = 2;
        movie->draw(dc.get());
        EXPECT_EQ(movie->text.current, -1);
    }

    ScriptActorWorld world;
    ASSERT_TRUE(world.compileActor("actor Lonely {\n  gadget eMovie movie\n}\n"));
    EXPECT_THAT(FATAL_TEXT(world.begin()), HasSubstr("Needs eRtcFile gadget."));

    eFS::shutdown();
    discSetRoot(savedRoot.c_str());
    theLang.setLangID(savedLang);
    theLang.entries.swap(savedEntries);
    deleteTheFont();
}
