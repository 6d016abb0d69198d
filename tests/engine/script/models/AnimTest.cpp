// The Anim gadget on an actor whose script drives its track: Idle plays a
// single track and reports "finished"; a shift with blend and eases moves to
// Run, whose name asks for a loop; loops are counted and statuses answer.
#include "engine/script/support/ScriptAsm.h"
#include "engine/anim/Animate.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/script/models/Anim.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/ModelSet.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/ShiftLink.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<float> theFinished;

int logFinished(eObject*, eMsg* msg)
{
    if (msg->equals("finished"))
        theFinished.push_back(numberIn(msg));
    return -1;
}

// Root declares the gadget; Idle (default) plays "idle" (10 frames, once);
// Run plays "loop run" (4 frames) and its sub-state Fast names nothing, so
// it plays Run's track. Idle's update shifts to Run with a blend of 2 and
// eases 50 and 25 once the field "go" is set.
struct Stage
{
    eRef<Script> script = new Script();
    State *idle = new State(), *run = new State(), *fast = new State();
    eRef<Actor> actor = new Actor();
    std::vector<eRef<Fnct>> keep;

    Stage()
    {
        theFinished.clear();
        script->name = "Dancer";
        script->addField("go", stdExtType(T_INT), 0, 0);
        idle->name = "Idle";
        idle->modifiers = State::MOD_DEFAULT;
        idle->animName = "idle";
        run->name = "Run";
        run->animName = "LOOP  run";
        fast->name = "Fast";
        script->addChild(idle);
        script->registerState(idle);
        script->addChild(run);
        script->registerState(run);
        run->addChild(fast);
        script->registerState(fast);
        script->gadgets.add(GadgetDesc(eString("anim"), &Anim::_TypeInfo, 0));
        script->gadgetCount = 1;
        idle->shiftTargets.add(ShiftTarget{(unsigned short)run->index, (unsigned short)script->index});
        ScriptAsm go;
        go.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0);
        const size_t skip = go.forward(E_OP_BF);
        go.op(E_OP_SHIFT3).x(0).byte(2).byte(50).byte(25);
        go.land(skip);
        eRef<Fnct> f(new Fnct("update", stdExtType(T_VOID)));
        f->index = FN_UPDATE;
        f->setData(go.b.data(), int(go.b.size()));
        idle->standardFunctions[FN_UPDATE] = f;
        keep.push_back(f);

        eAnimate* clock = actor->getAnimate();
        clock->tracks.add(eRef<eTrack>(new eTrack(eString("walk"), 0, 8, ANIM_REPEAT)));
        clock->tracks.add(eRef<eTrack>(new eTrack(eString("idle"), 0, 10, ANIM_ONCE)));
        clock->tracks.add(eRef<eTrack>(new eTrack(eString("run"), 0, 4, ANIM_ONCE)));
        actor->setName("dancer");
        actor->setScript(script);
    }
    ~Stage() { actor->end(); }
    Anim* anim() const { return static_cast<Anim*>(actor->gadgets[0].get()); }
    // A text property of the gadget as the script gives it: begin starts
    // from the declared defaults and then applies the root's values.
    void setText(const char* key, int offset, const char* text)
    {
        Property* p = new Property(short(Script::addString(key)));
        p->setStringValue(Script::addString(text));
        p->setGadgetIdx(offset < 0 ? int(Property::MISC_GADGET) : 0);
        p->memberOffset = offset < 0 ? int(Property::OFFSET_QUERIED) : offset;
        script->addProp(p);
    }
    void frame()
    {
        actor->getAnimate()->update(1.0f);
        actor->updatePivot(1.0f);
    }
    void start()
    {
        actor->begin();
        actor->launch();
        actor->addListener(nullptr, logFinished, nullptr, nullptr);
    }
};

} // namespace

TEST(AnimGadget, PlaysBlendsLoopsAndFinishes)
{
    Stage s;
    s.start();
    Anim* a = s.anim();
    // Tracks resolved once at begin; Fast plays its owner's.
    EXPECT_EQ(s.script->animTrack, -1);
    EXPECT_EQ(s.idle->animTrack, 1);
    EXPECT_EQ(s.run->animTrack, 2);
    EXPECT_TRUE(s.run->animLoop);
    EXPECT_EQ(s.fast->animTrack, 2);
    EXPECT_EQ(a->currentTrack, 1);

    // Idle's single track: "finished" once, after its 10 frames.
    for (int i = 0; i < 9; ++i)
        s.frame();
    EXPECT_TRUE(theFinished.empty());
    EXPECT_EQ(a->getStatus("isFinished", nullptr), 0);
    s.frame();
    s.frame();
    EXPECT_EQ(theFinished, std::vector<float>{0.0f});
    EXPECT_EQ(a->getStatus("isFinished", nullptr), 1);

    // The script shifts to Run with blend 2 and eases 50 and 25.
    s.actor->fields[0].i = 1;
    s.frame();
    EXPECT_EQ(a->currentTrack, 2);
    EXPECT_EQ(a->lastBlendTime, 2.0f);
    EXPECT_EQ(a->lastEaseFrom, 1.0f);
    EXPECT_EQ(a->lastEaseTo, 0.5f);
    EXPECT_EQ(a->shiftParamCount, 0);
    EXPECT_EQ(s.actor->getAnimate()->newest().loopType, ANIM_REPEAT); // "loop " in front
    EXPECT_EQ(a->getStatus("isBlending", nullptr), 1);

    // Loops are counted; "finished" in looping only when asked for.
    eRef<eFloat> two(new eFloat(2.0f));
    theFinished.clear();
    for (int i = 0; i < 5; ++i)
        s.frame();
    EXPECT_EQ(a->getStatus("isFinishedN", two), 0);
    EXPECT_TRUE(theFinished.empty());
    a->sendFinishedInLooping = true;
    for (int i = 0; i < 4; ++i)
        s.frame();
    EXPECT_EQ(a->getStatus("isFinishedN", two), 1);
    EXPECT_EQ(theFinished.size(), 1u);
    EXPECT_EQ(a->getRange(), 4.0f);

    // Entering a state of the same track does not restart it, unless dirty.
    const float frameBefore = a->getFrame();
    a->enter(s.fast);
    EXPECT_EQ(a->getFrame(), frameBefore);
    s.actor->sendv(a, "dirty");
    a->enter(s.fast);
    EXPECT_EQ(a->getFrame(), 0.0f);

    // A negative blend keeps the phase: -1.5 fades over 0.5.
    s.frame();
    s.frame();
    a->playTrack(false, 0, -1.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(a->lastBlendTime, -1.5f);
    EXPECT_EQ(s.actor->getAnimate()->newest().blendTime, 0.5f);
    EXPECT_FLOAT_EQ(a->getFrame(), 8.0f * 2.0f / 4.0f);
}

TEST(AnimGadget, MissingTracksAndMessages)
{
    {
        // No name anywhere: nothing plays.
        Stage s;
        s.idle->animName = "";
        s.run->animName = "";
        s.start();
        EXPECT_EQ(s.anim()->currentTrack, -1);
        s.frame();
    }
    {
        // A missing track: a recoverable error after the track list; the
        // state keeps the playing track.
        Stage s;
        s.run->animName = "ghost";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        s.start();
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Animation \"ghost\" not found.\n\nstate: \""), std::string::npos) << said;
        EXPECT_EQ(s.run->animTrack, -1);
    }
    {
        // With a prefix: the prefixed name, then the common one.
        Stage s;
        s.actor->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("com_run"), 0, 6, ANIM_ONCE)));
        s.actor->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("boy_idle"), 0, 3, ANIM_ONCE)));
        // The prefix as the script gives it: a property of the declaring
        // state, in force when the gadget begins.
        Anim* anim = s.anim();
        Property* prefix = new Property(short(Script::addString("prefix")));
        prefix->setStringValue(Script::addString("boy_"));
        prefix->setGadgetIdx(0);
        prefix->memberOffset =
            int(reinterpret_cast<char*>(&anim->prefix) - reinterpret_cast<char*>(static_cast<Gadget*>(anim)));
        s.script->addProp(prefix);
        s.start();
        EXPECT_EQ(anim->prefix, "boy_");
        EXPECT_EQ(s.idle->animTrack, 4);
        EXPECT_EQ(s.run->animTrack, 3);
        // setRate with a pair, a float, or anything else.
        eRefMsg rate(eString("setRate"), new eFloatPair(2.0f, 0.0f));
        s.actor->send(s.anim(), &rate);
        EXPECT_FLOAT_EQ(s.actor->getAnimate()->computeRate(), 2.0f);
        EXPECT_NE(FATAL_TEXT(s.actor->sendv(s.anim(), "setRate")).find("Anim::setRate(): unknown msg type"),
                  std::string::npos);
    }
}

TEST(AnimGadget, PerModelTracksAndModelReports)
{
    // Per-model tracks: "wave" is stored once per model, one after the
    // other; the second model's actor plays its own, and an index past the
    // list keeps the first model's.
    for (int modelIndex : {0, 1, 7})
    {
        Stage s;
        eAnimate* clock = s.actor->getAnimate();
        for (int m = 0; m < 2; ++m)
        {
            clock->tracks.add(eRef<eTrack>(new eTrack(eString("wave"), 0, 5, ANIM_ONCE)));
            clock->tracks[3 + m]->clipFlag = true;
        }
        s.idle->animName = "wave";
        s.actor->modelIndex = modelIndex;
        s.start();
        EXPECT_EQ(s.idle->animTrack, 3);
        EXPECT_EQ(s.anim()->currentTrack, modelIndex == 1 ? 4 : 3) << modelIndex;
        EXPECT_EQ(clock->newest().trackIndex, s.anim()->currentTrack);
    }

    // A set of two models in which the second lacks "idle" at the first
    // model's position and is too short for "run": both reported per model.
    struct Models
    {
        eRef<eModelSet> set = new eModelSet();
        Models()
        {
            set->name = "A B";
            const char* lists[2][3] = {{"walk", "idle", "run"}, {"walk", "run", nullptr}};
            for (int m = 0; m < 2; ++m)
            {
                eRef<eModel> model = new eModel();
                model->name = m ? "B" : "A";
                for (const char* t : lists[m])
                    if (t)
                        model->tracks.add(eRef<eTrack>(new eTrack(eString(t), 0, 4, ANIM_ONCE)));
                set->models.add(model);
            }
            theModelMgr.sets.add(set);
        }
        ~Models() { theModelMgr.purge(); }
    };
    for (bool light : {false, true})
    {
        Models models;
        Stage s;
        s.setText("models", -1, "A B");
        s.actor->setModelCache(new eModelCache());
        Anim::_LightAnimCheck = light;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        s.start();
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        Anim::_LightAnimCheck = false;
        EXPECT_NE(said.find("Model 'B': Animation: 'idle' not present at position 1."), std::string::npos) << said;
        EXPECT_NE(said.find("Model 'B': Animation: 'run' not present at position 2."), std::string::npos) << said;
        EXPECT_EQ(said.find("Model 'A'"), std::string::npos) << said;
        // The tracks still resolve.
        EXPECT_EQ(s.idle->animTrack, 1);
        EXPECT_EQ(s.run->animTrack, 2);
    }
}

TEST(AnimGadget, RootTranslationLoopsWithRepeatingTracks)
{
    // The actor's controller has one child per track: idle's position has
    // a controller per axis, run's one for the whole point.
    Stage s;
    eRef<eMultiSRPCtrl> multi = new eMultiSRPCtrl();
    eRef<eFloatLeafCtrl> x = new eFloatLeafCtrl(), y = new eFloatLeafCtrl();
    eRef<ePoint3LeafCtrl> whole = new ePoint3LeafCtrl();
    eRef<eXYZPoint3Ctrl> xyz = new eXYZPoint3Ctrl();
    xyz->xCtrl = x.get();
    xyz->yCtrl = y.get();
    eSRPCombineCtrl* walk = new eSRPCombineCtrl();
    eSRPCombineCtrl* idle = new eSRPCombineCtrl();
    idle->positionCtrl = xyz.get();
    eSRPCombineCtrl* run = new eSRPCombineCtrl();
    run->positionCtrl = whole.get();
    multi->addTrack(walk);
    multi->addTrack(idle);
    multi->addTrack(run);
    s.actor->setSRPCtrl(multi.get());
    for (auto* leaf : {static_cast<eFloatLeafCtrl*>(x), static_cast<eFloatLeafCtrl*>(y)})
        leaf->ortBefore = leaf->ortAfter = ORT_CYCLE;
    whole->ortBefore = whole->ortAfter = ORT_CYCLE;

    // Idle plays once: its ends hold. Run loops: its cycles add up.
    s.start();
    EXPECT_EQ(x->ortBefore, 4);
    EXPECT_EQ(y->ortAfter, 4);
    EXPECT_EQ(whole->ortAfter, ORT_CYCLE);
    s.actor->fields[0].i = 1;
    s.frame();
    ASSERT_EQ(s.anim()->currentTrack, 2);
    EXPECT_EQ(whole->ortBefore, 5);
    EXPECT_EQ(whole->ortAfter, 5);

    // Without a multi-track controller nothing is touched.
    eRef<eFloatLeafCtrl> lone = new eFloatLeafCtrl();
    eSRPCombineCtrl* plain = new eSRPCombineCtrl();
    eRef<eXYZPoint3Ctrl> loneXyz = new eXYZPoint3Ctrl();
    loneXyz->xCtrl = lone.get();
    plain->positionCtrl = loneXyz.get();
    Stage t;
    t.actor->setSRPCtrl(plain);
    t.start();
    EXPECT_EQ(lone->ortAfter, eFloatLeafCtrl().ortAfter);
}
