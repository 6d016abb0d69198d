/*
 * Feeds small pva texts to the parser from memory and checks the clip entries, the attributes and
 * the fatal messages, then sends an animation clip through an archive and back. The two Pva tests
 * share readText, which parses each text into a fresh list under the fixed name hero.pva, the name
 * the expected messages start with. The clip test builds one record with a shared controller,
 * saves it at two archive versions, loads each result into a new object and compares.
 */
#include "engine/anim/AnimClip.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"

#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cstring>

namespace
{
ePvaFile readText(const char* text)
{
    ePvaFile list;
    loadPvaText(list, "hero.pva", text, unsigned(std::strlen(text)));
    return list;
}
} // namespace

TEST(Pva, EntriesAttributesAndInlineLists)
{
    // An empty left side takes the clip's name, so "| idle" becomes idle played as idle. Keywords
    // are accepted in either case (SCALE, ZEROX), and the line after $ must leave no entry, which
    // is why four lines with a bar give three entries.
    ePvaFile list = readText("; the hero\n"
                             "models = a, b\n"
                             "SCALE=2\n"
                             "run | run_fast 10 20 zero\n"
                             "| idle\n"
                             "walk | walk_cycle 7 ZEROX zeroy\n"
                             "$\n"
                             "ignored | after_end\n");
    EXPECT_FLOAT_EQ(list.scale, 2.0f);
    ASSERT_EQ(list.models.count, 2);
    EXPECT_EQ(list.models[0], "a");
    EXPECT_EQ(list.models[1], "b");
    ASSERT_EQ(list.translations.count, 3);
    struct Want
    {
        const char *script, *clip;
        float start, end;
    };
    // One number sets the start alone: walk gives 7 and leaves its end at PVA_NO_FRAME.
    const Want want[] = {{"run", "run_fast", 10, 20}, {"idle", "idle", PVA_NO_FRAME, PVA_NO_FRAME},
                         {"walk", "walk_cycle", 7, PVA_NO_FRAME}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list.translations[i].scriptName, want[i].script);
        EXPECT_EQ(list.translations[i].clipName, want[i].clip);
        EXPECT_EQ(list.translations[i].startFrame, want[i].start);
        EXPECT_EQ(list.translations[i].endFrame, want[i].end);
    }

    // An inline list names one clip and reads nothing; loading clears what
    // the list held.
    loadPva(list, "?walk_cycle");
    ASSERT_EQ(list.translations.count, 1);
    EXPECT_EQ(list.translations[0].scriptName, "default");
    EXPECT_EQ(list.translations[0].clipName, "walk_cycle");
    EXPECT_EQ(list.translations[0].startFrame, PVA_NO_FRAME);
    EXPECT_FLOAT_EQ(list.scale, 1.0f);
}

TEST(Pva, MalformedLinesAreFatalWithFileAndLine)
{
    struct Case
    {
        const char* text;
        const char* fatal;
    };
    // Lines count from 1, so a bad second line reports (2). RUN after run is a duplicate because
    // script names compare without regard to case, and blanks after the bar count as no name.
    const Case cases[] = {
        {"idle\n", "hero.pva(1): '|' expected after clipname. format is diskAnimName | scriptMotionName."},
        {"a | a\njump | jump 5 zeroq\n", "hero.pva(2): unknown option \"zeroq\"."},
        {"jump | jump -3\n", "hero.pva(1): Negative number (-3) impossible here. Use numbers from [0..range]."},
        {"jump | jump 3 -4\n", "hero.pva(1): Negative number (-4) impossible here. Use numbers from [0..range]."},
        {"run | a\nRUN | b\n", "hero.pva(2): motion name \"RUN\" already defined."},
        {"speed = 3\n", "hero.pva(1): Unrecognized attribute 'speed' in pva file."},
        {"run |   \n", "hero.pva(1): no motion name after '|'."},
    };
    for (const Case& c : cases)
    {
        const std::string got = FATAL_TEXT(readText(c.text));
        EXPECT_NE(got.find(c.fatal), std::string::npos) << c.text << " -> " << got;
    }
    // The same clip under two script names is allowed.
    EXPECT_EQ(readText("a | idle\nb | idle\n").translations.count, 2);
}

TEST(AnimClip, ArchiveRoundTripAndOldVersionsWithoutSound)
{
    eRef<eAnimClip> clip = new eAnimClip();
    clip->interval = eInterval(10, 40);
    eRef<eLeafCtrl<eFloatKey>> vis = new eLeafCtrl<eFloatKey>();
    vis->defaultValue = 0.25f;
    eAnimClip::Element e;
    e.nodeName = "Hips";
    e.floatCtrl = vis.get();
    e.soundCtrl = new eAnimClip(); // any counted record stands in for the sound keys
    clip->elements.add(e);
    e.nodeName = "Head";
    e.floatCtrl = vis.get(); // shared: written once
    // The element is reused, so the sound must be cleared here or Head would be saved with the one
    // set for Hips.
    e.soundCtrl = nullptr;
    clip->elements.add(e);

    for (int version : {177, 158})
    {
        eRef<eAnimClip> back = loadRootAs<eAnimClip>(saveRoot(clip.get(), version), 139, 177);
        ASSERT_EQ(back->elements.count, 2) << version;
        EXPECT_EQ(back->elements[0].nodeName, "Hips");
        EXPECT_EQ(back->elements[1].nodeName, "Head");
        EXPECT_EQ(back->elements[0].floatCtrl.get(), back->elements[1].floatCtrl.get());
        EXPECT_EQ(back->elements[0].srpCtrl.get(), nullptr);
        // Version 158 drops the sound on the way through, while the node names, the shared
        // controller and the interval survive both versions.
        EXPECT_EQ(back->elements[0].soundCtrl.get() != nullptr, version > 158);
        EXPECT_EQ(back->interval.min, 10.0f);
        EXPECT_EQ(back->interval.max, 40.0f);
    }

    // A count larger than the archive holds is refused before allocating.
    std::vector<unsigned char> bytes = saveRoot(clip.get(), 177);
    std::vector<unsigned char> shortBytes(bytes.begin(), bytes.end() - 12);
    // FATAL_TEXT yields this placeholder when nothing was fatal, so any other text means the load
    // was refused.
    EXPECT_NE(FATAL_TEXT(loadRoot(shortBytes, 139, 177)), "<no fatal error>");
}
