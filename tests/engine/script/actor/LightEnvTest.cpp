// An actor's private light environment, copied from the shared light file
// (here put into the resource cache as the loader would leave it).
#include "engine/script/support/ScriptAsm.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Factory.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/Property.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "support/TestSupport.h"

TEST(ActorLightEnv, CopiesTheSharedLightsIntoItsOwnEnvironment)
{
    // The shared file: an ambient colour and "Direct01"; "Direct02" is
    // missing and becomes a black light.
    eRef<eScene> shared = new eScene;
    shared->globalAmbient = ePoint4(0.5f, 0.4f, 0.3f, 1.0f);
    eDirectionalLight* sun = new eDirectionalLight(eString("Direct01"), shared);
    sun->direction = ePoint3(0, 0, -3);
    sun->diffuse = ePoint4(1, 0.9f, 0.8f, 1);
    sun->specular = ePoint4(0.2f, 0.2f, 0.2f, 1);
    const eString path = theGlobalSettings.getOutputARName("fx\\Actor_Misc_Light_Env");
    theFactory.addExternal(path, shared, &Actor::loadLightEnvArchive);

    eRef<eScene> level = new eScene;
    level->globalAmbient = ePoint4(0.1f, 0.1f, 0.1f, 1.0f);
    level->setAsCurrent();
    eRef<Actor> a = new Actor();
    eNode* body = new eNode(eString("body"), a);
    a->loadActorLightEnv();
    EXPECT_EQ(eScene::current(), level.get());
    ASSERT_EQ(a->numChildren(), 1);
    ASSERT_TRUE(a->getIthChild(0)->instanceOf(&eEnvironment::_TypeInfo));
    eEnvironment* env = static_cast<eEnvironment*>(a->getIthChild(0));
    EXPECT_EQ(env->getName(), "global_env");
    ASSERT_EQ(env->lights.length(), 2);
    EXPECT_EQ(env->getIthChild(2), body); // the actor's children moved under it, after the lights
    eDirectionalLight* l1 = static_cast<eDirectionalLight*>(env->lights[0].get());
    eDirectionalLight* l2 = static_cast<eDirectionalLight*>(env->lights[1].get());
    EXPECT_FLOAT_EQ(l1->direction.z, -1.0f);
    EXPECT_FLOAT_EQ(l1->diffuse.y, 0.9f);
    EXPECT_FLOAT_EQ(l1->specular.x, 0.2f);
    EXPECT_EQ(l1->ambient.w, 1.0f);
    EXPECT_EQ(l2->diffuse.x, 0.0f);
    EXPECT_EQ(l2->direction.z, 0.0f);

    // The ambient share corrected for the level's own ambient colour.
    a->initActorLightEnvAmbient();
    EXPECT_FLOAT_EQ(l1->ambient.x, 0.4f);
    EXPECT_FLOAT_EQ(l1->ambient.z, 0.2f);

    // A second load reuses the environment and replaces its light list.
    a->loadActorLightEnv();
    EXPECT_EQ(a->getIthChild(0), env);
    EXPECT_EQ(env->lights.length(), 2);
    theFactory.purge();
    eScene::currentScene = nullptr;
}

TEST(ActorLightEnv, LoadReadsTheMiscSection)
{
    eRef<Script> script = new Script();
    script->name = "Lamp";
    Property* stat = new Property(short(Script::addString("stat")));
    script->properties.add(eRef<Property>(stat));
    cacheScript("scripts/lamp.def", script);

    stat->setIntValue(5);
    eRef<eNode> n = Actor::load("scripts/lamp.def");
    Actor* a = static_cast<Actor*>(n.get());
    EXPECT_EQ(a->lightEnvIndex, 5);
    // Without a model the clock holds one still track, playing.
    ASSERT_EQ(a->getAnimate()->numTracks(), 1);
    EXPECT_EQ(a->getAnimate()->tracks[0]->name, "default");

    stat->setIntValue(8);
    EXPECT_FATAL(Actor::load("scripts/lamp.def"), "scripts/lamp.def: misc.stat=8 out of range (max 7).");
    theFactory.purge();
}
