#include "levels/LookAt.h"
#include "levels/JumpingLevel.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
// A box mesh under parent, standing on z = base of its frame.
void box(eGroup* parent, const char* name, const ePoint3& at, float hx, float hy, float base, float height,
         eRGBAColor colour)
{
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(colourBoxAt(at, hx, hy, base, height, colour));
    m->setALBox(nullptr);
}

eProxy* object(eGroup* world, const char* name, const char* script, float x, float y)
{
    return addObjectProxy(world, name, script, ePoint3(x, y, ridingGroundZ(y)));
}

// A transform held at `at` by a controller of its own, so that a gadget
// wrapping the transform's controller keeps its place.
eTransform* heldBone(eGroup* parent, const char* name, const ePoint3& at)
{
    eTransform* t = addBone(parent, name, at);
    eXYZPoint3Ctrl* p = new eXYZPoint3Ctrl();
    const float v[3] = {at.x, at.y, at.z};
    eRef<eCtrl<float>>* axes[3] = {&p->xCtrl, &p->yCtrl, &p->zCtrl};
    for (int i = 0; i < 3; ++i)
    {
        eFloatLeafCtrl* c = new eFloatLeafCtrl();
        c->defaultValue = v[i];
        *axes[i] = c;
    }
    eSRPCombineCtrl* srp = new eSRPCombineCtrl();
    srp->positionCtrl = p;
    t->srpCtrl = srp;
    return t;
}

const eRGBAColor kStone{170, 165, 155, 255};
const eRGBAColor kDark{60, 55, 50, 255};
const eRGBAColor kBrass{210, 170, 60, 255};
const eRGBAColor kRed{200, 50, 40, 255};
const eRGBAColor kWhite{240, 240, 235, 255};
const eRGBAColor kWater{60, 110, 200, 255};
const eRGBAColor kWood{150, 95, 45, 255};
} // namespace

void buildLookAtLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/lookat.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);

            // The statue: a plinth, a long neck bone and a head with a snout
            // along its -y, so that its turn shows from behind the horse.
            eProxy* statue = object(world, "statue01", "gpobjects/lookat/_scripts/statue.def", 350.0f, -700.0f);
            box(statue, "plinth", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 60.0f, kStone);
            eTransform* neck = addBone(statue, "neck", ePoint3(0.0f, 0.0f, 60.0f));
            box(neck, "neckMesh", ePoint3(0.0f), 12.0f, 12.0f, 0.0f, 200.0f, kStone);
            eTransform* head = addBone(neck, "head", ePoint3(0.0f, 0.0f, 200.0f));
            box(head, "headMesh", ePoint3(0.0f, -30.0f, 0.0f), 18.0f, 50.0f, -15.0f, 30.0f, kDark);

            // The vane: a post and an arrow turning about the post's top.
            eProxy* vane = object(world, "vane01", "gpobjects/lookat/_scripts/vane.def", -350.0f, -600.0f);
            box(vane, "post", ePoint3(0.0f), 6.0f, 6.0f, 0.0f, 260.0f, kDark);
            eTransform* arrow = addBone(vane, "arrow", ePoint3(0.0f, 0.0f, 260.0f));
            box(arrow, "arrowMesh", ePoint3(0.0f), 90.0f, 6.0f, -4.0f, 8.0f, kRed);
            box(arrow, "arrowTail", ePoint3(-80.0f, 0.0f, 0.0f), 10.0f, 30.0f, -4.0f, 8.0f, kRed);

            // The bell, up the slope on the horse's right: its head turns to it.
            eProxy* bell = object(world, "bell01", "gpobjects/lookat/_scripts/bell.def", -450.0f, -900.0f);
            box(bell, "frame", ePoint3(0.0f), 40.0f, 10.0f, 0.0f, 160.0f, kDark);
            box(bell, "bellMesh", ePoint3(0.0f, 0.0f, 100.0f), 30.0f, 30.0f, 0.0f, 40.0f, kBrass);

            // The lantern ahead on the right.
            eProxy* lantern = object(world, "lantern01", "gpobjects/lookat/_scripts/lantern.def", 250.0f, -1100.0f);
            box(lantern, "pole", ePoint3(0.0f), 5.0f, 5.0f, 0.0f, 180.0f, kDark);
            box(lantern, "light", ePoint3(0.0f, 0.0f, 180.0f), 20.0f, 20.0f, 0.0f, 30.0f, kBrass);

            // The cart: its script turns it round the circle's centre, so
            // its body, out on the arm, drives round the circle and leans
            // into the turn. The body is the proxy's first child.
            eProxy* cart = object(world, "cart01", "gpobjects/lookat/_scripts/cart.def", 300.0f, -1000.0f);
            eTransform* body = heldBone(cart, "body", ePoint3(150.0f, 0.0f, 30.0f));
            box(body, "bed", ePoint3(0.0f), 50.0f, 90.0f, 0.0f, 40.0f, kWood);
            box(body, "seat", ePoint3(0.0f, 60.0f, 0.0f), 50.0f, 18.0f, 40.0f, 60.0f, kRed);
            box(body, "wheels", ePoint3(0.0f), 58.0f, 16.0f, -30.0f, 36.0f, kDark);

            // The pond: a rim and, 120 above the ground, a sheet of deep
            // water (a character under it swims). The swan stands under it;
            // its neck rises through the sheet.
            const float pondX = -200.0f, pondY = -1080.0f, pondZ = ridingGroundZ(pondY);
            eMaterial* water = plain(0.3f, 0.5f, 0.9f);
            water->physicProp.surface = 0x1000000Au;
            addWaterMaps(water, kWater);
            eRecordedMesh* sheet = new eRecordedMesh("pondWater", world, water);
            eGeoSet* g = colourBoxAt(ePoint3(pondX, pondY, pondZ), 130.0f, 130.0f, 118.0f, 2.0f, kWater);
            g->buildAB();
            sheet->setGeoSet(g);
            sheet->setNoCollisionFlags(eNode::COLLIDE_ALL);
            sheet->getALBox()->set(
                eBox3(ePoint3(pondX - 130.0f, pondY - 130.0f, pondZ + 118.0f), ePoint3(pondX + 130.0f, pondY + 130.0f, pondZ + 120.0f)));
            box(world, "pondRim", ePoint3(pondX, pondY, pondZ), 140.0f, 140.0f, 0.0f, 110.0f, kStone);

            eProxy* swan = object(world, "swan01", "gpobjects/lookat/_scripts/swan.def", pondX, pondY);
            eTransform* swanBody = addBone(swan, "body", ePoint3(0.0f));
            box(swanBody, "bodyMesh", ePoint3(0.0f), 25.0f, 40.0f, 0.0f, 30.0f, kWhite);
            eTransform* swanNeck = addBone(swanBody, "neck", ePoint3(0.0f, -30.0f, 25.0f));
            box(swanNeck, "neckMesh", ePoint3(0.0f), 10.0f, 10.0f, 0.0f, 90.0f, kWhite);
            box(swanNeck, "head", ePoint3(0.0f, -8.0f, 80.0f), 12.0f, 20.0f, 0.0f, 18.0f, kWhite);
            box(swanNeck, "beak", ePoint3(0.0f, -34.0f, 82.0f), 6.0f, 10.0f, 0.0f, 10.0f, kBrass);
        }
        writeSceneAs(disc, level.get(), "levels\\lookat");
    }

    for (const char* name : {"statue", "vane", "bell", "lantern", "cart", "swan"})
        disc.copy(std::string("gpobjects/lookat/_scripts/") + name + ".def");
    disc.text("characters/horseriding/lookathorse.def", {{"tag", "lookat"}});
    disc.copy("levels/lookat/misc.ini");
}
