#include "levels/Sentries.h"
#include "levels/JumpingLevel.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/scene/GeoArray.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <string>

namespace
{
eProxy* object(eGroup* world, const char* name, const char* script, float x, float y)
{
    return addObjectProxy(world, name, script, ePoint3(x, y, ridingGroundZ(y)));
}

const eRGBAColor kStone{150, 150, 160, 255};
const eRGBAColor kDark{50, 50, 60, 255};
const eRGBAColor kLampOn{255, 230, 60, 255};
const eRGBAColor kLampNear{240, 60, 40, 255};
const eRGBAColor kShell{40, 120, 50, 255};
const eRGBAColor kWater{50, 100, 190, 255};
const eRGBAColor kFish{250, 140, 30, 255};
} // namespace

void buildSentriesLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/sentries.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);

            // The sentry: a body with an eye slit along its -y and, on top,
            // the two lamps its script lights (children 2 and 3, hidden
            // until then).
            eProxy* sentry = object(world, "sentry01", "gpobjects/sentries/_scripts/sentry.def", 120.0f, -480.0f);
            addColourBox(sentry, "body", ePoint3(0.0f), 35.0f, 35.0f, 0.0f, 150.0f, kStone);
            addColourBox(sentry, "eye", ePoint3(0.0f, -36.0f, 0.0f), 25.0f, 4.0f, 110.0f, 15.0f, kDark);
            addColourBox(sentry, "lampSight", ePoint3(-18.0f, 0.0f, 0.0f), 12.0f, 12.0f, 150.0f, 30.0f, kLampOn);
            addColourBox(sentry, "lampNear", ePoint3(18.0f, 0.0f, 0.0f), 12.0f, 12.0f, 150.0f, 30.0f, kLampNear);

            // The beetle, walking across the way towards +x (it faces +x:
            // its forward vector is -y turned a quarter).
            eProxy* beetle = object(world, "beetle01", "gpobjects/sentries/_scripts/beetle.def", -420.0f, -330.0f);
            beetle->localSRP.rotation = eQuat(0.0f, 0.0f, 0.7071068f, 0.7071068f);
            addColourBox(beetle, "shell", ePoint3(0.0f), 30.0f, 22.0f, 0.0f, 25.0f, kShell);
            addColourBox(beetle, "head", ePoint3(0.0f, -26.0f, 0.0f), 12.0f, 8.0f, 5.0f, 14.0f, kDark);

            // The pond: the flock's actor with its water sheet, which also
            // gives the actor the bounds its fish swim in.
            eProxy* pond = object(world, "pond01", "gpobjects/sentries/_scripts/pond.def", -200.0f, -900.0f);
            addColourBox(pond, "pondSheet", ePoint3(0.0f), 260.0f, 200.0f, 0.0f, 4.0f, kWater);
        }
        writeSceneAs(disc, level.get(), "levels\\sentries");

        // The fish the pond's flock is cloned from: a body and a tail.
        eRef<eScene> fish = new eScene();
        fish->sourceName = "demo/sentriesfish.scene";
        Actor* model = new Actor();
        model->setName("sentriesFish");
        model->attachTo(fish.get(), -1);
        addColourBox(model, "body", ePoint3(0.0f), 6.0f, 14.0f, 0.0f, 8.0f, kFish);
        addColourBox(model, "tail", ePoint3(0.0f, 16.0f, 0.0f), 8.0f, 3.0f, 1.0f, 6.0f, kFish);
        writeSceneAs(disc, fish.get(), "/sentriesfish");
    }

    for (const char* name : {"sentry", "beetle", "pond"})
        disc.copy(std::string("gpobjects/sentries/_scripts/") + name + ".def");
    disc.text("characters/horseriding/sentrieshorse.def", {{"tag", "sentries"}});
    disc.copy("levels/sentries/misc.ini");
}
