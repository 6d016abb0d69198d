// The application chain's options and their broadcast, the frame-rate
// statistics and the camera's quick save.

#include "support/TestSupport.h"
#include "engine/core/ScriptCounters.h"

#include "engine/app/Application.h"
#include "engine/collision/AxisList.h"
#include "engine/collision/DebugState.h"
#include "engine/collision/IsectAction.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "platform/save/save.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// A class that answers the broadcast for "-broadcast" (and lets others see
// it) and for "-mine" (and stops it), recording what reached it.
std::vector<std::string> g_seen;
// No object of this class is made: the handler does not use its object argument, and the broadcast
// reaches it through the type registered below.
class OptionTaker : public eObject
{
    E_TYPE(OptionTaker)
    E_HANDLER(OptionTaker)
};

// Toggle counts are global and outlive a test, so the tests that use them clear them at both ends.
void resetToggles()
{
    for (int k = 0; k < 256; ++k)
        eresetKeyToggleCount(k);
}

// Runs parseOptions as if from a command line and returns what it printed, stdout first and then
// stderr. The program name goes in before the pointers are taken, because an insert moves the
// strings that argv points into. args is a copy, so the characters handed over are writable and
// the caller's list stays as it was.
std::string runOptions(eApplication& app, std::vector<std::string> args)
{
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app.parseOptions(int(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}
} // namespace

E_TYPE_IMPL(OptionTaker, eObject, 0xFFFFFFFF, TYPE_ABSTRACT, OptionTaker::handler, nullptr, 0)

int OptionTaker::handler(eObject*, eMsg* msg)
{
    eString option;
    if (!msg->equals("parseOption") || !eGetMessageText(msg, option))
        return -1;
    // Recorded before the answer is chosen, so options this class does not take, such as "-foo",
    // show up too.
    g_seen.push_back(option.c_str());
    if (option == "-mine")
        return 0;
    // The result steers the broadcast: 0 takes the option and ends it, 1 takes it and lets it go
    // on, -1 leaves it to others.
    return option == "-broadcast" ? 1 : -1;
}

TEST(ApplicationOptions, BroadcastTable)
{
    eApplication app;
    resetToggles();
    g_seen.clear();
    // Starts at 1 so that the 2 expected below must come from the options.
    theMPGame.requestedPlayers = 1;

    std::string out = runOptions(app, {"-NoSound", "-kQ", "-Kx", "-kq=3", "-p2", "-play", "-px", "-z1a", "-eslog",
                                       "-foo", "-kqq", "-net", "-broadcast", "-mine"});
    EXPECT_TRUE(g_application.isNoSound);
    // Counts are kept by character, so 'Q' and 'q' are separate: "-kQ" adds one to the first, and
    // "-kq=3" gives the second its count outright.
    EXPECT_EQ(egetKeyToggleCount('Q'), 1);
    EXPECT_EQ(egetKeyToggleCount('x'), 1); // an upper-case K is lowered first
    EXPECT_EQ(egetKeyToggleCount('q'), 3);
    // The plot mode is the toggle count of the backslash key, which "-p2" sets to 2.
    EXPECT_EQ(egetKeyToggleCount('\\'), 2);
    EXPECT_EQ(app.plotWindowSize, 2);
    EXPECT_TRUE(theNetOptions.playDemo); // "-play" is not taken as a plot mode
    // The characters after "-z" are modes of their own: '1' is enabled although the 'a' behind it
    // is refused with a warning.
    EXPECT_TRUE(theTrash.isModeEnabled(1));
    EXPECT_NE(out.find("WARNING: [-z1a]: invalid trash mode 'a'\n"), std::string::npos) << out;
    EXPECT_EQ(theMPGame.requestedPlayers, 2);
    EXPECT_TRUE(theNetOptions.hostNameSet);
    EXPECT_EQ(theNetOptions.hostName, "");

    // Options the application does not take are broadcast; "-eslog" is
    // answered by the script runtime without a warning.
    for (const char* o : {"-foo", "-px", "-kqq", "-broadcast", "-mine", "-eslog"})
        EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), o), g_seen.end()) << o;
    for (const char* o : {"-nosound", "-kQ", "-p2", "-play"})
        EXPECT_EQ(std::find(g_seen.begin(), g_seen.end(), o), g_seen.end()) << o;
    EXPECT_NE(out.find("WARNING: option \"-foo\" not recognized by any class. See --help.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("WARNING: option \"-px\" not recognized by any class. See --help.\n"), std::string::npos);
    EXPECT_EQ(out.find("\"-eslog\" not recognized"), std::string::npos);
    // Either answer from OptionTaker, 1 for "-broadcast" or 0 for "-mine", is enough to keep the
    // warning away.
    EXPECT_EQ(out.find("\"-broadcast\" not recognized"), std::string::npos);
    EXPECT_EQ(out.find("\"-mine\" not recognized"), std::string::npos);

    out = runOptions(app, {"-net=", "-net=far.example", "-z12", "-ml=0x1F", "-ml=0xzz"});
    EXPECT_EQ(theNetOptions.hostName, "far.example");
    EXPECT_TRUE(theTrash.isModeEnabled(2));
    EXPECT_NE(out.find(" cannot parse mem leak chk ptr \"-ml=0xzz\".\n"), std::string::npos) << out;
    EXPECT_EQ(app.parseOption("-net="), 1);
    // An empty name after "=" means the local host, while "-net" without "=" left the name empty
    // above.
    EXPECT_EQ(theNetOptions.hostName, "127.0.0.1");

    struct Fatal
    {
        const char* option;
        const char* text;
    };
    // A known option with a malformed value is fatal, unlike an unknown one, which only gets a
    // warning.
    const Fatal fatal[] = {{"-kq=x", "-k option format must be -kx or -kx=n"},
                           {"-glevm=", "-glevm option format must be -glevm=n"},
                           {"-animspeed=fast", "-animspeed format must be -animspeed=f"}};
    for (const Fatal& f : fatal)
        EXPECT_FATAL(app.parseOption(f.option), f.text);
    resetToggles();
    g_application.isNoSound = false;
    theNetOptions = eNetOptions();
}

TEST(ApplicationStatistics, FrameRateAndPlots)
{
    eApplication app;
    resetToggles();
    // 18 frames of 1/60 s make 0.3 s. The frame count is back at 0 because a measuring span closes
    // on the last of them, while plotSample goes on counting.
    for (int i = 0; i < 18; ++i)
        app.updateFPS(1.0f / 60.0f);
    EXPECT_NEAR(app.fpsAverage, 60.0f, 0.01f);
    EXPECT_EQ(app.fpsFrames, 0);
    EXPECT_EQ(app.plotSample, 18);
    EXPECT_STREQ(g_application.userYName, "fps");
    app.updateFPS(1.0f / 30.0f);
    EXPECT_NEAR(app.fpsMin, 30.0f, 0.01f);
    app.resetFPS();
    EXPECT_EQ(app.fpsMin, 999.0f);

    // While frozen only plot mode 0 keeps sampling.
    esetKeyToggleCount('\\', 2);
    app.setFrozenMask(eApplication::FREEZE_USER);
    g_application.userRData = 7.0f;
    app.updateFPS(1.0f / 60.0f);
    // The count had reached 18 before, so the plot was started over since then, and the frozen
    // frame in mode 2 added no sample.
    EXPECT_EQ(app.plotSample, 0);
    app.setFrozenMask(0);
    app.updateFPS(1.0f / 60.0f);
    // The 7 set while frozen waited for the first frame that samples; storing it clears the value
    // for the next frame.
    EXPECT_EQ(g_application.userRDatas[0], 7.0f);
    EXPECT_EQ(g_application.userRData, 0.0f);

    // Modes 9 and 10 plot six counters each, lifted to their bands, and
    // start them again.
    struct Series
    {
        float* ring;
        // Points at the global pointer and not at its text, since updateFPS puts another text
        // there for another plot mode.
        const char** name;
    };
    const Series series[6] = {{g_application.userYDatas, &g_application.userYName}, {g_application.userBDatas, &g_application.userBName}, {g_application.userGDatas, &g_application.userGName},
                              {g_application.userRDatas, &g_application.userRName}, {g_application.userPDatas, &g_application.userPName}, {g_application.userWDatas, &g_application.userWName}};
    struct Mode
    {
        int mode;
        // May hold fewer than six: in mode 9 the sixth series comes from lastActorsTime, and its
        // value in the table is not written anywhere.
        std::vector<int*> counters;
        int values[6];
        const char* names[6];
        float plotted[6];
    };
    // The plotted values follow the formulas in the names, in the order of the series. Mode 9: 3 x
    // 10 = 30, 5 + 40 / 10 = 9, 15 + 200 / 100 = 17. Mode 10: 1 + 2 x 10 = 21, 20 + 3 x 5 = 35, 30
    // + 25 / 5 = 35.
    const Mode modes[] = {
        {9,
         {&g_scriptCounters.stateEnters, &g_scriptCounters.propLookups, &g_scriptCounters.nameTests,
          &g_scriptCounters.caseFreeNameTests, &eObject_SendCount},
         {3, 40, 200, 300, 10, 0},
         {" 0 + State_enter_Count * 10.0", " 5 + State_findProp_Count / 10.0", "15 + _streq_Count / 100.0",
          "25 + _strneq_Count / 100.0", "35 + eObject_SendCount / 2.0", "50 + actors"},
         {30.0f, 9.0f, 17.0f, 28.0f, 40.0f, 50.0f}},
        {10,
         {&g_collisionDebug.iterateColliders, &g_collisionDebug.shapeIterateColliders, &g_collisionDebug.shapeMeshTests, &g_collisionDebug.shapeCylinderTests,
          &g_collisionDebug.sphereTests, &g_collisionDebug.swapCalls},
         {12, 2, 7, 3, 25, 5},
         {"iterateColliders ", "1 + d iterateColliders*10 ", "10+d isectMesh", "20+d isectCylNode*5",
          "30+d isectSphNode/5", "g_collisionDebug.swapCalls"},
         {12.0f, 21.0f, 17.0f, 35.0f, 35.0f, 5.0f}},
    };
    for (const Mode& m : modes)
    {
        esetKeyToggleCount('\\', m.mode);
        for (size_t k = 0; k < m.counters.size(); ++k)
            *m.counters[k] = m.values[k];
        g_application.lastActorsTime = 0.0f;
        // Taken before updateFPS, which moves plotSample on. The rings hold 200 samples, so sample
        // 201 would land in slot 1.
        const int at = app.plotSample % 200;
        app.updateFPS(1.0f / 60.0f);
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ(series[k].ring[at], m.plotted[k]) << m.mode << " " << k;
            EXPECT_STREQ(*series[k].name, m.names[k]);
        }
        for (int* c : m.counters)
            EXPECT_EQ(*c, 0) << m.mode;
    }
    app.togglePlotWindowSize(1);
    app.togglePlotWindowSize(1);
    EXPECT_EQ(app.plotWindowSize, 0);
    resetToggles();
}

TEST(ApplicationQuickSave, CameraRoundTripThroughTheSaveFolder)
{
    const std::string dir = makeTempDir("quicksave");
    // Must come before the first save: quick save's file name is relative to this folder.
    saveSetRoot(dir.c_str());
    eApplication app;
    eRef<eObserver> camera = new eObserver();
    camera->localSRP.position = ePoint3(1, 2, 3);
    camera->fovY = 0.75f;
    app.observer = camera.get();

    testing::internal::CaptureStdout();
    app.quickSave();
    testing::internal::GetCapturedStdout();
    std::ifstream saved(dir + "/observer.ar", std::ios::binary);
    ASSERT_TRUE(saved.good());
    EXPECT_FALSE(std::ifstream(dir + "/observer.ar.tmp").good()); // moved into place

    // Differs from what was saved, so the old values can only come back from the file.
    camera->localSRP.position = ePoint3(9, 9, 9);
    camera->fovY = 1.0f;
    app.quickLoad();
    EXPECT_EQ(camera->localSRP.position.x, 1.0f);
    EXPECT_EQ(camera->localSRP.position.z, 3.0f);
    EXPECT_EQ(camera->fovY, 0.75f);

    // A file that is no quick save is refused, and the camera stays.
    ASSERT_TRUE(writeTestFile(dir + "/observer.ar", std::string("not an archive")));
    camera->fovY = 0.5f;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    app.quickLoad();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("archive 'observer.ar' is not a quick save that can be read"), std::string::npos) << out;
    EXPECT_EQ(camera->fovY, 0.5f);
    // Without the file quick load does nothing.
    std::remove((dir + "/observer.ar").c_str());
    app.quickLoad();
    EXPECT_EQ(camera->fovY, 0.5f);
    // Names that would leave the folder are refused.
    EXPECT_FALSE(saveWriteFile("../outside.ar", "x", 1));
    EXPECT_FALSE(saveWriteFile("/abs.ar", "x", 1));
    // The camera is declared after app and its reference goes first, so app lets go of it here.
    app.observer = nullptr;
}
