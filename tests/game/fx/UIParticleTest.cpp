// Particle emitters in UI layouts: the node that runs and draws one, the
// actions that start and stop it as effect trees pass them, and the colour
// effect's override.
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "game/fx/UIParticleEmiter.h"
#include "engine/render/DrawContext.h"
#include "engine/render/PrtLookUp.h"
#include "support/TestSupport.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffects.h"

#include <string>

namespace
{
// A point emitter with one set, as a layout's node holds it.
struct Sparkle
{
    eRef<eUIArrayArea> area = new eUIArrayArea();
    eUIParticleEmiter* node = new eUIParticleEmiter();
    ePointEmiter* emiter = new ePointEmiter();
    eParticleSet* set = new eParticleSet();

    Sparkle()
    {
        ePrtLookUp::initialize();
        emiter->attachChild(set, -1);
        set->rate = 1.0f;
        set->lifetime = 10.0f;
        set->maxCount = 8;
        set->setTotalCount(8);
        set->posCtrl->compile(set->lifetime);
        set->rotCtrl->compile(set->lifetime);
        set->colorCtrl->compile(set->lifetime);
        set->oscilationCtrl->compile(set->lifetime);
        area->setMaxSpace(ePoint2(400.0f, 300.0f));
        area->addCell(node);
        node->setLocalPosition(ePoint2(50.0f, 60.0f));
        node->setEmiter(emiter);
    }
    bool finished() const { return set->emissionFinished; }
};

// Records which of its two actions ran, in order.
struct RecordingAction : eUIParticleAction
{
    std::string ran;
    void performForwardAction(eParticleEmiter*) override { ran += "F"; }
    void performBackwardAction(eParticleEmiter*) override { ran += "B"; }
};
} // namespace

TEST(UIParticle, ActionsFireOnceEachWayByTheirDirection)
{
    Sparkle s;
    // Steps after an optional restart, and the actions that ran.
    const struct
    {
        int direction;
        bool restart;
        float steps[4];
        const char* ran;
    } cases[] = {
        {eUIParticleAction::FORWARD, true, {1, 1, -1, -1}, "FB"},
        {eUIParticleAction::BACKWARD, true, {1, 1, -1, -1}, "BF"},
        {eUIParticleAction::BOTH, true, {1, -1, 1, -1}, "FFFF"},
        // Never armed: forward steps do nothing, the first backward one
        // fires the backward column.
        {eUIParticleAction::FORWARD, false, {1, 1, -1, -1}, "B"},
        {eUIParticleAction::BOTH, false, {1, -1, 0, -1}, "F"},
    };
    for (const auto& c : cases)
    {
        eRef<RecordingAction> a = new RecordingAction();
        a->_activationDirection = c.direction;
        a->setNode(s.node);
        if (c.restart)
            a->restart();
        for (float step : c.steps)
            EXPECT_EQ(a->update(step), step) << "an action ends at once";
        EXPECT_EQ(a->ran, c.ran) << c.direction << " " << c.restart;
    }
    // Without a node, or a node without an emitter, nothing runs.
    eRef<RecordingAction> lost = new RecordingAction();
    lost->restart();
    EXPECT_EQ(lost->update(1.0f), 1.0f);
    EXPECT_EQ(lost->ran, "");
    eUIParticleEmiter* empty = new eUIParticleEmiter();
    s.area->addCell(empty);
    lost->setNode(empty);
    lost->update(1.0f);
    EXPECT_EQ(lost->ran, "");
}

TEST(UIParticle, StartAndFinishInAParallelEffect)
{
    Sparkle s;
    eRef<eUIParallelEffect> show = new eUIParallelEffect();
    eUIParticleStartAction* start = new eUIParticleStartAction();
    start->setNode(s.node);
    show->addEffect(start);
    new eUIEmptyEffect(show.get(), 1.0f);

    s.emiter->setPaused(true);
    s.emiter->finishEmit();
    // Played forward with restart: the first positive step restarts it.
    show->restart();
    show->update(0.0f);
    EXPECT_TRUE(s.emiter->isPaused());
    EXPECT_EQ(show->update(1.0f), 0.0f) << "the action holds nothing back nor ends the play";
    EXPECT_FALSE(s.emiter->isPaused());
    EXPECT_FALSE(s.finished());
    // Played backward: it finishes.
    show->update(-1.0f);
    EXPECT_TRUE(s.finished());

    // A finish action backward does nothing, and fires again forward.
    eRef<eUIParticleFinishAction> finish = new eUIParticleFinishAction();
    finish->setNode(s.node);
    finish->restart();
    finish->update(1.0f);
    EXPECT_TRUE(s.finished());
    s.set->emissionFinished = false;
    finish->update(-1.0f);
    EXPECT_FALSE(s.finished());
    EXPECT_TRUE(finish->isArmed());
    finish->update(1.0f);
    EXPECT_TRUE(s.finished());
}

TEST(UIParticle, TheNodePlacesAndDrawsOnlyWhenVisibleButItsClockRuns)
{
    Sparkle s;
    eRef<eDrawContext> dc = new eDrawContext();
    s.node->restart();
    s.emiter->position = ePoint3(-5.0f, -5.0f, -5.0f);
    s.node->setBlend(0.0f);
    s.area->update(2.0f);
    EXPECT_FLOAT_EQ(s.node->getTime(), 2.0f);
    s.area->draw(dc.get(), ePoint4(0.0f, 0.0f, 400.0f, 300.0f), 1.0f);
    EXPECT_FLOAT_EQ(s.emiter->position.x, -5.0f);

    s.node->setBlend(1.0f);
    s.node->setScale(ePoint2(3.0f, 4.0f));
    s.area->draw(dc.get(), ePoint4(0.0f, 0.0f, 400.0f, 300.0f), 1.0f);
    EXPECT_FLOAT_EQ(s.emiter->position.x, 50.0f);
    EXPECT_FLOAT_EQ(s.emiter->position.y, 60.0f);
    EXPECT_FLOAT_EQ(s.emiter->scale, 5.0f);
    EXPECT_EQ(s.node->getSpaceNeeded().x, 0.0f);
    s.node->restart();
    EXPECT_EQ(s.node->getTime(), 0.0f);
}

TEST(UIParticle, AColourEffectSetsTheEmittersOverride)
{
    Sparkle s;
    eRef<eUIColorEffect> colour = new eUIColorEffect();
    colour->_start = ePoint3(1.0f, 0.0f, 0.0f);
    colour->_end = ePoint3(0.0f, 0.0f, 1.0f);
    colour->setNode(s.node);
    colour->setDuration(10.0f);
    colour->restart();
    colour->update(5.0f);
    const eGlobalParams& p = s.emiter->getGlobalCtrl().params;
    EXPECT_TRUE(p.useFixedColor);
    EXPECT_FLOAT_EQ(p.fixedColor.x, 0.5f);
    EXPECT_FLOAT_EQ(p.fixedColor.z, 0.5f);
}
