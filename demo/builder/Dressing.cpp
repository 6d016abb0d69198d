#include "Dressing.h"

#include "LevelLoad.h"
#include "Meshes.h"
#include "SceneParts.h"
#include "render/Bitmap.h"
#include "scene/Environment.h"
#include "scene/GeoArray.h"
#include "scene/GeoSet.h"
#include "scene/Proxy.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script/actor/Actor.h"

#include <cstring>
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
    return model("demo/dressingrider.scene", "dressingRider",
                 {{"rider_boots", ePoint3(0.0f, 0.0f, 0.0f), 16.0f, 10.0f, 8.0f},
                  {"rider_bottom", ePoint3(0.0f, 0.0f, 16.0f), 14.0f, 8.0f, 22.0f},
                  {"rider_top", ePoint3(0.0f, 0.0f, 60.0f), 15.0f, 9.0f, 8.0f},
                  {"rider_jacket", ePoint3(0.0f, 0.0f, 76.0f), 18.0f, 10.0f, 20.0f},
                  {"rider_hair", ePoint3(0.0f, 0.0f, 116.0f), 11.0f, 11.0f, 12.0f}});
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

// Both looks are kept in the save game. The customisers dress as the level
// begins, from the looks the game holds then, and write their looks back
// when it ends; a save loaded while they run would come too late and be
// overwritten. So, when the level first begins and slot 0 holds a save,
// each dresser borrows its own look (a borrowed look writes nothing back),
// and a moment later the rider loads the save and starts the level again
// (the level started by folder is the user level, number 101), where the
// customisers dress in the saved looks. Persistent float 43 says the save
// was looked for; it is set before any save is written, so a loaded save
// never loads twice. A dressing is saved a moment after A or B, when the
// horse has been dressed too.
const char* const kLooked = "    gadget ePersistentFloatRef looked(ID = 43)\n";
const char* const kRiderStates = "    state Loading {\n"
                                 "        gadget Timer wait\n"
                                 "        while (!wait.elapsed(10.0)) {\n"
                                 "            yield\n"
                                 "        }\n"
                                 "        theMC.loadSlotAndDeserialize(0)\n"
                                 "        looked.set(1.0)\n"
                                 "        println(\"dressing: the saved looks\")\n"
                                 "        theLevelChanger.loadLevel(100)\n"
                                 "    }\n"
                                 "\n"
                                 "    state Saving {\n"
                                 "        gadget Timer wait\n"
                                 "        while (!wait.elapsed(10.0)) {\n"
                                 "            yield\n"
                                 "        }\n"
                                 "        theMC.setActiveProfile(0)\n"
                                 "        theAutosaver.beginAutosave(true)\n"
                                 "        theAutosaver.endAutosave()\n"
                                 "        if (!theAutosaver.isAutosaveFailed()) {\n"
                                 "            println(\"dressing: saved\")\n"
                                 "        }\n"
                                 "        shift Standing\n"
                                 "    }\n"
                                 "\n";

// One script for both: the customiser of one bank with its save-game
// buffer; A dresses it in one of the bank's records, B at random. The
// rider's also saves both looks and loads them back.
std::string dresserScript(const char* actor, const char* mesh, const char* bank, const char* saved, const char* onA,
                          bool rider)
{
    const std::string save = rider ? "            shift Saving\n" : "";
    return std::string("// The dressing level's ") + actor +
           ": dressed from its bank, its look kept in the\n"
           "// save game; A dresses it in one of the bank's records, B at random.\n" +
           (rider ? "// It saves both looks into slot 0 and, when the level first begins,\n"
                    "// loads them back and begins the level again.\n"
                  : "") +
           "actor " + actor + " {\n"
           "    prop misc.mesh = \"" + mesh + "\"\n"
           "    gadget eCustomizator look\n"
           "    prop look.savegameId = \"" + saved + "\"\n"
           "    prop look.bankName = \"" + bank + "\"\n"
           "    gadget ePadGadget pad\n" +
           kLooked + "\n" + (rider ? kRiderStates : "") +
           "    default state Standing {\n"
           "        enter {\n"
           "            if (looked.get() == 0.0) {\n"
           "                if (theMC.getSlotLength(0) > 0) {\n"
           "                    look.customizeFromOther(look)\n" +
           (rider ? "                    shift Loading\n"
                    "                }\n"
                    "                looked.set(1.0)\n"
                  : "                }\n") +
           "            }\n"
           "        }\n"
           "        when pad.accept() {\n"
           "            look.customizeByActorName(\"" + onA + "\")\n"
           "            println(\"dressing: " + onA + "\")\n" + save +
           "        }\n"
           "        when pad.cancel() {\n"
           "            look.random()\n"
           "            println(\"dressing: random\")\n" + save +
           "        }\n"
           "    }\n"
           "}\n";
}

} // namespace

void buildDressingLevel(eWriteDiscFn writeDisc)
{
    {
        eKeepCurrentScene keep;
        writeSceneAs(writeDisc, riderModel().get(), "/dressingrider");
        writeSceneAs(writeDisc, horseModel().get(), "/dressinghorse");
    }
    writeMadeScene(writeDisc, &makeLevel, "levels\\dressing");
    const std::string rider = dresserScript("DressingRider", "/dressingrider", "characters/Girl_avatar", "My_Avatar",
                                            "Rider_Blue", true);
    const std::string horse = dresserScript("DressingHorse", "/dressinghorse", "characters/Rivuz", "My_Horse",
                                            "Horse_Chestnut", false);
    writeDisc("scripts/demo/dressingrider.def", rider.data(), rider.size());
    writeDisc("scripts/demo/dressinghorse.def", horse.data(), horse.size());
    const std::string misc = "// The settings of the level \"dressing\".\n"
                             "heroScript = \"DemoHero\"\n"
                             "loadingScreen = \"ui\\loading\\levels\\yard.tga\"\n";
    writeDisc("levels/dressing/misc.ini", misc.data(), misc.size());
}
