#include "levels/Dressing.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "levels/gallery/Meshes.h"
#include "levels/gallery/NewRider.h"
#include "shared/SceneParts.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <string>

namespace {

struct Piece
{
    const char* mesh;
    ePoint3 at;
    float hx, hy, hz;
};

// A textured box of half sizes (hx, hy) and height 2 hz standing at `at`.
void piece(Actor* model, const Piece& p)
{
    eGeoSet* g = buildBoxGeoSet(p.hx, p.hy, p.hz);
    e3fXArray* points = g->getPointArray();
    for (int i = 0; i < points->count; ++i)
        points->items[i] = points->items[i] + p.at;
    eRecordedMesh* m =
        new eRecordedMesh(p.mesh, model, buildStripedMaterial(eColor4ub{200, 200, 200, 255}, eColor4ub{90, 90, 90, 255}));
    m->setGeoSet(g);
    m->setALBox(nullptr);
}

eRef<eScene> model(const char* source, const char* name, std::initializer_list<Piece> pieces)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = source;
    Actor* a = new Actor();
    a->setName(name);
    a->attachTo(scene, -1);
    for (const Piece& p : pieces)
        piece(a, p);
    return scene;
}

eRef<eScene> riderModel()
{
    eRef<eScene> scene = model("demo/dressingrider.scene", "dressingRider",
                 {{"rider_boots", ePoint3(0.0f, 0.0f, 0.0f), 16.0f, 10.0f, 8.0f},
                  {"rider_bottom", ePoint3(0.0f, 0.0f, 16.0f), 14.0f, 8.0f, 22.0f},
                  {"rider_top", ePoint3(0.0f, 0.0f, 60.0f), 15.0f, 9.0f, 8.0f},
                  {"rider_jacket", ePoint3(0.0f, 0.0f, 76.0f), 18.0f, 10.0f, 20.0f},
                  {"rider_hair", ePoint3(0.0f, 0.0f, 116.0f), 11.0f, 11.0f, 12.0f}});
    // The rider banks' elements are previewed through cameras of the model.
    addRiderPreviewCameras(static_cast<eGroup*>(scene->getIthChild(0)), 1.0f);
    return scene;
}

eRef<eScene> horseModel()
{
    return model("demo/dressinghorse.scene", "dressingHorse",
                 {{"horse_body", ePoint3(0.0f, 0.0f, 70.0f), 90.0f, 28.0f, 30.0f},
                  {"horse_mane", ePoint3(85.0f, 0.0f, 125.0f), 12.0f, 10.0f, 28.0f},
                  {"horse_tail", ePoint3(-98.0f, 0.0f, 60.0f), 8.0f, 6.0f, 30.0f},
                  {"horse_eyes", ePoint3(112.0f, -20.0f, 170.0f), 5.0f, 3.0f, 5.0f}});
}

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/dressing.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.85f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, 0.5f, -0.81f), ePoint4(0.9f, 0.9f, 0.85f, 1.0f));
    addColourBox(lit, "ground", ePoint3(0.0f), 2000.0f, 2000.0f, -20.0f, 20.0f, eRGBAColor{90, 130, 70, 255});
    addObjectProxy(lit, "rider", "scripts/demo/dressingrider.def", ePoint3(-120.0f, 0.0f, 0.0f));
    addObjectProxy(lit, "horse", "scripts/demo/dressinghorse.def", ePoint3(110.0f, 0.0f, 0.0f));
    addHeroStart(world, ePoint3(0.0f, -600.0f, 0.0f));
    const ePoint3 target(0.0f, 0.0f, 80.0f);
    addDefaultCamera(world, 0.9f, ePoint3(0.0f, -520.0f, 200.0f), target);
    return scene;
}

} // namespace

void buildDressingLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        writeSceneAs(disc, riderModel().get(), "/dressingrider");
        writeSceneAs(disc, horseModel().get(), "/dressinghorse");
    }
    writeMadeScene(disc, &makeLevel, "levels\\dressing");
    // The dressers' scripts (scripts/demo/dressingrider.def, dressinghorse.def):
    // the customiser of one bank with its save-game buffer; A dresses it in
    // one of the bank's records, B at random. The rider's also saves both
    // looks into slot 0 and, when the level first begins, loads them back
    // and starts the level again in the saved looks.
    disc.copy("levels/dressing/misc.ini");
}
