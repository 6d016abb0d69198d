// The signatures sheet over a layout on a test disc whose four fields show
// one small document each: ticking a field plays its "checked", wrong
// indexes only warn, and every action reports "finished" while only "ok"
// closes the sheet.
#include "engine/ui/UIScreenWorld.h"

#include "game/screens/SignaturesSheet.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIXrefNode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Puts a sheet layout with four fields on the test disc, starts an actor that owns the sheet
// gadget, and drives it through showSignature and processAction. Results are read back as short
// strings built from the effects an asset is playing, so one comparison covers which effects run
// and in which direction. Message names heard from the actor gather in a log shared by the tests,
// which the SheetWorld constructor clears once the world has begun.
const char* const kField = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIImage"><property name="_name" type="string" value="tick"/></item>
  </property>
  <property name="_effects" type="objectRef[]">
    <item value="eUIBlendEffect">
      <property name="_name" type="string" value="checked"/>
      <property name="_node" type="weakPtr" value="$._nodes[0]"/>
      <property name="_duration" type="float" value="4"/>
    </item>
  </property>
</object>
)";

// Nodes 0 to 3 are sig1 to sig4, so "paper" lands at index 4, the index the "show" effect names in
// $._nodes[4]. A node added before "paper" would shift that target.
std::string sheetLayout()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
                    "  <property name=\"_nodes\" type=\"objectRef[]\">\n";
    for (int n = 1; n <= 4; ++n)
        s += "    <item value=\"eUIXrefNode\">\n      <property name=\"_name\" type=\"string\" value=\"sig" +
             std::to_string(n) +
             "\"/>\n      <property name=\"_asset\" type=\"objectRef\" value=\"ui/field.exui\"/>\n    </item>\n";
    s += "    <item value=\"eUIImage\"><property name=\"_name\" type=\"string\" value=\"paper\"/></item>\n"
         "  </property>\n  <property name=\"_effects\" type=\"objectRef[]\">\n"
         "    <item value=\"eUIBlendEffect\">\n      <property name=\"_name\" type=\"string\" value=\"show\"/>\n"
         "      <property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[4]\"/>\n"
         "      <property name=\"_duration\" type=\"float\" value=\"4\"/>\n    </item>\n";
    return s + "  </property>\n</object>\n";
}

// Lives as long as the test program, so names from an earlier test stay here until the next
// SheetWorld clears them.
std::vector<std::string> theMessages;
int logMessage(eObject*, eMsg* msg)
{
    theMessages.push_back(msg->name.c_str());
    return -1;
}

// Gives the playing effects in list order, separated by spaces, with + for forward and - for
// backward: "show" running backward reads "show-", and an idle asset gives an empty string.
std::string playingIn(eUIAsset* a)
{
    std::string s;
    for (int i = 0; i < a->_playing.count; ++i)
        s += (s.empty() ? "" : " ") + std::string(a->_playing[i].effect->getName().c_str()) +
             (a->_playing[i].backward ? "-" : "+");
    return s;
}

struct SheetWorld : ScreenWorld
{
    // The base constructor is given false and begin() is called by hand, so that both layout files
    // are on the disc before the gadget needs them.
    SheetWorld()
        : ScreenWorld("actor Sheet {\n"
                      "  gadget eSignaturesSheet sheet\n"
                      "  prop sheet.rootAssetFilename = \"ui/sheet.exui\"\n"
                      "}\n",
                      false)
    {
        const std::string media = std::string(discGetRoot()) + "/media";
        EXPECT_TRUE(writeTestFile(media + "/ui/field.exui", kField));
        EXPECT_TRUE(writeTestFile(media + "/ui/sheet.exui", sheetLayout()));
        begin();
        // Listening starts after begin(), so the log holds what the tests cause and nothing from
        // the start-up.
        actor->addListener(nullptr, logMessage, nullptr, nullptr);
        theMessages.clear();
    }
    eSignaturesSheet* sheet() const { return gadget<eSignaturesSheet>(); }
    // Counts from 1, as showSignature does. n must be 1 to 4, because the layout has no other sig
    // nodes and the found node is used unchecked.
    eUIAsset* field(int n) const
    {
        return static_cast<eUIXrefNode*>(sheet()->findNode(eString(("sig" + std::to_string(n)).c_str())))->getAsset();
    }
    // Joins the four fields with three bars, so position tells the field: "|||" means all are
    // idle, "|checked+||" means field 2 alone is playing.
    std::string fields() const
    {
        std::string s;
        for (int n = 1; n <= 4; ++n)
            s += (n > 1 ? "|" : "") + playingIn(field(n));
        return s;
    }
};
} // namespace

TEST(SignaturesSheet, TicksOneFieldAtATimeAndWarnsForOthers)
{
    SheetWorld w;
    ASSERT_NE(w.sheet(), nullptr);
    EXPECT_TRUE(w.sheet()->isClosed());
    // 0 and 5 lie just outside the valid range of 1 to 4, and -1 covers a negative index.
    for (int index : {0, 5, -1})
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        w.sheet()->showSignature(index);
        // The two streams are joined so that the check holds whichever of them carries the
        // warning.
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("eSignaturesSheet::showSignature index out of range"), std::string::npos) << out;
    }
    EXPECT_TRUE(w.sheet()->isClosed());
    EXPECT_EQ(w.fields(), "|||");

    w.sheet()->showSignature(2);
    EXPECT_FALSE(w.sheet()->isClosed());
    EXPECT_EQ(w.fields(), "|checked+||");
    // Played to its end, the same field plays again.
    w.step(10);
    EXPECT_EQ(w.fields(), "|||");
    w.sheet()->showSignature(2);
    // The second call comes without a step in between: field 4 starts while field 2 is still
    // playing, and neither stops the other.
    w.sheet()->showSignature(4);
    EXPECT_EQ(w.fields(), "|checked+||checked+");
}

TEST(SignaturesSheet, EveryActionFinishesOnlyOkCloses)
{
    SheetWorld w;
    w.sheet()->showSignature(1);
    w.sheet()->processAction("accept");
    EXPECT_FALSE(w.sheet()->isClosed());
    // Nothing plays on the sheet itself at this point, so the "show-" seen further down comes from
    // "ok".
    EXPECT_EQ(playingIn(w.sheet()->getRootAsset()), "");
    w.sheet()->processAction("ok");
    EXPECT_TRUE(w.sheet()->isClosed());
    EXPECT_EQ(playingIn(w.sheet()->getRootAsset()), "show-");
    // One "finished" for "accept" and one for "ok".
    EXPECT_EQ(std::count(theMessages.begin(), theMessages.end(), "finished"), 2);
    EXPECT_EQ(w.events(), "action:accept action:ok");
    // "finished" comes before the screen's "action".
    const auto finished = std::find(theMessages.begin(), theMessages.end(), "finished");
    const auto action = std::find(theMessages.begin(), theMessages.end(), "action");
    EXPECT_LT(finished - theMessages.begin(), action - theMessages.begin());

    // The sheet was closed by "ok", so this opens it again and gives restart() something to close.
    w.sheet()->showSignature(3);
    w.sheet()->restart();
    EXPECT_TRUE(w.sheet()->isClosed());
}
