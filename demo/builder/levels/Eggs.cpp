#include "levels/Eggs.h"
#include "levels/JumpingLevel.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/collision/ALBox.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <string>

namespace
{
const eRGBAColor kWhite{240, 240, 235, 255};
const eRGBAColor kBlack{30, 30, 35, 255};
const eRGBAColor kOrange{240, 130, 30, 255};
const eRGBAColor kEgg{250, 240, 200, 255};
const eRGBAColor kWicker{170, 120, 60, 255};
const eRGBAColor kClay{190, 90, 50, 255};
const eRGBAColor kWater{50, 100, 190, 255};
const eRGBAColor kFence{120, 85, 50, 255};
const eRGBAColor kRed{230, 30, 30, 255};
const eRGBAColor kIron{90, 95, 110, 255};
const eRGBAColor kBlue{70, 160, 250, 255};
// The pot's clay answers a hit with "destroy".
const unsigned int kDestructible = 0x80000000u;

// The pond's centre and the radius of the bullets' circle round it.
const float kPondX = 350.0f, kPondY = -1100.0f, kCircle = 260.0f;

float ground(float y)
{
    return ridingGroundZ(y);
}

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, (std::string("gpobjects/eggs/_scripts/") + script + ".def").c_str(), at);
}

// The loop "Circle01" round the pond, anticlockwise seen from above, at the
// height of the cannon's muzzle: four knots with the tangent lengths of a
// circle.
eBezierSplineNode* circle(float z)
{
    eBezierSplineNode* node = new eBezierSplineNode();
    node->setName("Circle01");
    eSpline3D* s = new eSpline3D();
    const float k = 0.5523f * kCircle;
    for (int i = 0; i <= 4; ++i)
    {
        const float a = float(i % 4) * 1.5707964f;
        const ePoint3 c(kPondX + kCircle * std::cos(a), kPondY + kCircle * std::sin(a), z);
        const ePoint3 t(-std::sin(a) * k, std::cos(a) * k, 0.0f);
        s->addKnot(c, c - t, c + t, eString(""));
    }
    s->calculateSplineLength();
    node->addSpline(s);
    return node;
}

// The pot's clay: a box of collision (its own broad-phase box) whose
// material is destructible.
void clay(eGroup* pot)
{
    eMaterial* m = plain(1.0f, 1.0f, 1.0f);
    m->physicProp.surface = kDestructible;
    eRecordedMesh* mesh = new eRecordedMesh("clay", pot, m);
    mesh->setGeoSet(colourBox(30.0f, 30.0f, 0.0f, 70.0f, kClay));
    mesh->getGeoSet()->buildAB();
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(eBox3(ePoint3(-31.0f, -31.0f, -1.0f), ePoint3(31.0f, 31.0f, 71.0f)));
}
// The riding slope's own meshes are passed over by the projectiles' queries
// (their "others" bit): eggs and bullets meet only what this yard adds.
void keepOutOfProjectiles(eNode* node)
{
    if (node->noCollisionFlags != eNode::NO_COLLIDE)
        node->setNoCollisionFlags(node->noCollisionFlags | 0x80u);
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->children.count; ++i)
            if (eNode* child = g->children[i])
                keepOutOfProjectiles(child);
    }
}

// A projectile's model: one box round its origin, an actor of its own scene.
void projectileModel(eDiscWriter& disc, const char* name, float h, eRGBAColor colour)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = (std::string("demo/") + name + ".scene").c_str();
    Actor* model = new Actor();
    model->setName(name);
    model->attachTo(scene.get(), -1);
    addColourBox(model, "body", ePoint3(0.0f), h, h, -h, 2.0f * h, colour);
    writeSceneAs(disc, scene.get(), (std::string("/") + name).c_str());
}
} // namespace

void buildEggsLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/eggs.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);
            keepOutOfProjectiles(level.get());

            // The basket, the eggs' target, on the left ahead of the horse.
            const float bx = -200.0f, by = -650.0f;
            eProxy* basket = object(world, "basket", "basket", ePoint3(bx, by, ground(by)));
            addColourBox(basket, "wicker", ePoint3(0.0f), 50.0f, 50.0f, 0.0f, 60.0f, kWicker);
            addColourBox(basket, "eggIn", ePoint3(0.0f), 12.0f, 12.0f, 55.0f, 26.0f, kEgg);

            // The stork, coming from the east high over the basket's row,
            // and the egg it carries.
            const float sz = ground(by) + 300.0f;
            eProxy* stork = object(world, "stork", "stork", ePoint3(420.0f, by, sz));
            addColourBox(stork, "body", ePoint3(0.0f), 45.0f, 22.0f, 0.0f, 34.0f, kWhite);
            addColourBox(stork, "neck", ePoint3(-48.0f, 0.0f, 0.0f), 8.0f, 8.0f, 20.0f, 50.0f, kWhite);
            addColourBox(stork, "beak", ePoint3(-66.0f, 0.0f, 0.0f), 14.0f, 4.0f, 62.0f, 8.0f, kOrange);
            addColourBox(stork, "wingL", ePoint3(0.0f, -50.0f, 0.0f), 30.0f, 30.0f, 26.0f, 6.0f, kBlack);
            addColourBox(stork, "wingR", ePoint3(0.0f, 50.0f, 0.0f), 30.0f, 30.0f, 26.0f, 6.0f, kBlack);
            addColourBox(stork, "legs", ePoint3(30.0f, 0.0f, 0.0f), 20.0f, 3.0f, 10.0f, 4.0f, kOrange);
            eProxy* egg = object(world, "storkEgg", "egg", ePoint3(420.0f, by, sz - 45.0f));
            addColourBox(egg, "shell", ePoint3(0.0f), 18.0f, 18.0f, -24.0f, 48.0f, kEgg);

            // The pond with the bullets' loop round it, and the clay pot on
            // the loop's west side.
            const float muzzle = ground(kPondY) + 45.0f;
            eRecordedMesh* pond = new eRecordedMesh("pond", world, plain(1.0f, 1.0f, 1.0f));
            pond->setGeoSet(colourBoxAt(ePoint3(kPondX, kPondY, 0.0f), 200.0f, 200.0f, ground(kPondY) - 2.0f, 6.0f,
                                        kWater));
            pond->setALBox(nullptr);
            world->attachChild(circle(muzzle), -1);
            const ePoint3 potAt(kPondX - kCircle, kPondY, ground(kPondY));
            eProxy* pot = object(world, "pot", "pot", potAt);
            clay(pot);
            addColourBox(pot, "shardA", ePoint3(-40.0f, 20.0f, 0.0f), 14.0f, 10.0f, 0.0f, 8.0f, kClay);
            addColourBox(pot, "shardB", ePoint3(30.0f, -30.0f, 0.0f), 10.0f, 16.0f, 0.0f, 6.0f, kClay);
            addColourBox(pot, "shardC", ePoint3(10.0f, 45.0f, 0.0f), 12.0f, 12.0f, 0.0f, 10.0f, kClay);

            // The water cannon on the fence, facing the horse's way; its
            // muzzle is the bone its projectiles leave from.
            const ePoint3 cannonAt(kPondX + kCircle + 60.0f, kPondY, ground(kPondY) + 30.0f);
            eProxy* cannon = object(world, "cannon", "cannon", cannonAt);
            // Its front (-y) turned to the north-west, 125 degrees from +x:
            // the horse's way lies in the middle of its throwing cone.
            const float turn = 3.14159265f + std::atan2(std::cos(2.1816616f), std::sin(2.1816616f));
            cannon->localSRP.rotation = eQuat(0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f));
            addColourBox(cannon, "base", ePoint3(0.0f), 30.0f, 30.0f, 0.0f, 20.0f, kBlack);
            addColourBox(cannon, "barrel", ePoint3(0.0f, -25.0f, 0.0f), 10.0f, 35.0f, 8.0f, 16.0f, kIron);
            addBone(cannon, "muzzle", ePoint3(0.0f, -60.0f, 15.0f));

            // The fence on the pond's east side.
            eRecordedMesh* fence = new eRecordedMesh("fence", world, plain(1.0f, 1.0f, 1.0f));
            fence->setGeoSet(colourBoxAt(ePoint3(kPondX + kCircle + 60.0f, kPondY + 100.0f, 0.0f), 10.0f, 300.0f,
                                         ground(kPondY), 60.0f, kFence));
            fence->setALBox(nullptr);

            // The red flash of the horse's flinch.
            eProxy* mark = object(world, "flinchMark", "mark", ePoint3(0.0f, 0.0f, 400.0f));
            addColourBox(mark, "flash", ePoint3(0.0f), 30.0f, 30.0f, 0.0f, 30.0f, kRed);

            // The yard seen from behind the horse, on its right.
            addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(480.0f, 60.0f, 380.0f),
                             ePoint3(180.0f, -800.0f, 100.0f));
        }
        writeSceneAs(disc, level.get(), "levels\\eggs");
        projectileModel(disc, "eggswater", 20.0f, kBlue);
        projectileModel(disc, "eggsglove", 24.0f, kRed);
        projectileModel(disc, "eggslob", 18.0f, kEgg);
    }
    for (const char* name : {"stork", "egg", "basket", "pot", "mark", "cannon", "waterbullet", "glovebullet", "lobegg"})
        disc.copy(std::string("gpobjects/eggs/_scripts/") + name + ".def");
    disc.text("characters/horseriding/eggshorse.def", {{"tag", "eggs"}});
    disc.copy("levels/eggs/misc.ini");
}
