// Writes the starting corpus of every fuzz target: valid files of each format,
// made by the engine's own writers (and the tests' archive and image file
// helpers), so that the fuzzer starts past the format checks instead of
// guessing magic numbers. Run at build time:
//
//   fuzz_seeds <output folder> <source folder>
//
// makes <output folder>/<target>/ for each target (the target's name without
// "_fuzz").
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/shell/LevelList.h"
#include "game/net/NetDemo.h"
#include "game/net/NetMgr.h"
#include "engine/app/NetDrv.h"
#include "platform/net/udp.h"
#include "platform/save/save.h"
#include "engine/scene/MPGame.h"
#include "assets/Banks.h"
#include "assets/Layouts.h"
#include "levels/YardNavigation.h"
#include "game/ai/navi/NPCMap.h"
#include "engine/app/FileHandlers.h"
#include "engine/core/XmlSerializer.h"
#include "game/custom/CustomizationBank.h"
#include "game/custom/Customizator.h"
#include "game/ai/navi/NaviPoint.h"
#include "engine/core/Archive.h"
#include "engine/core/FSZstr.h"
#include "engine/core/GroupStreamWriter.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/core/PackageWriter.h"
#include "engine/core/lang.h"
#include "root/Services.h"
#include "game/fx/LinearCtrl.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/PathCamCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "game/fx/AlternativeProjection.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/Rain.h"
#include "game/fx/Snow.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/career/MissionManager.h"
#include "game/career/ResultsManager.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"
#include "platform/pad/keymap.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Texture.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Forest.h"
#include "engine/scene/Group.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/MeshRecordWriter.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Node.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/Script.h"
#include "game/sound/RtcFormat.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundCtrl.h"
#include "game/sound/gcadpcm.h"

#include <algorithm>
#include <cmath>
#include "GrassRecordRig.h"
#include "support/ArchiveSupport.h"
#include "engine/render/FontFixture.h"
#include "engine/script/support/ScriptAsm.h"
#include "support/HostileInputs.h"
#include "support/ImageFiles.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIPackage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <chrono>
#include <memory>
#include <thread>

namespace {

std::string g_out;

void put(const char* target, const std::string& name, const void* data, size_t size)
{
    std::string dir = g_out + "/" + target;
    mkdir(dir.c_str(), 0755);
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    if (!f)
    {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
}
void put(const char* target, const std::string& name, const std::vector<unsigned char>& b)
{
    put(target, name, b.data(), b.size());
}
void put(const char* target, const std::string& name, const std::string& s)
{
    put(target, name, s.data(), s.size());
}

// Frames the recorder writes for actors and objects like those the
// replication target sets up: two actors, three registered objects.
void writeReplicationSeeds()
{
    eRef<Script> script(new Script());
    for (int i = 0; i < 3; ++i)
    {
        State* st = new State();
        script->registerState(st);
        script->addChild(st);
    }
    int hello = Script::addString("hello");
    eRef<Actor> actors[2];
    for (eRef<Actor>& a : actors)
    {
        a = new Actor();
        a->setScript(script);
        a->activeStates[0] = script;
        a->activeStateCount = 1;
        Actor::theActors.add(a);
    }
    eRef<eFloatTriple> point(new eFloatTriple());
    point->z = 2.0f;
    eRef<eString2> text(new eString2(eString("hay")));
    eRef<eFloat> value(new eFloat(0.5f));
    std::vector<eRef<eRefCounter>> receivers;
    for (int i = 0; i < 3; ++i)
    {
        receivers.push_back(eRef<eRefCounter>(new eString2(eString("r"))));
        registerObjectInTheObjects(receivers.back());
    }
    eRplBuffer buf;
    theReplicator.beginFrame(&buf);
    theReplicator.record(actors[0], receivers[0], hello, nullptr, RPL_MESSAGE);
    theReplicator.record(actors[0], receivers[1], hello, point, RPL_MESSAGE);
    actors[1]->activeStates[1] = script->children[2];
    actors[1]->activeStateCount = 2;
    theReplicator.record(actors[1], receivers[2], hello, text, RPL_MESSAGE);
    theReplicator.record(actors[1], receivers[2], 1, value, RPL_DISPATCH);
    theReplicator.record(actors[1], receivers[0], hello, receivers[1], RPL_MESSAGE);
    theReplicator.endFrame();
    std::vector<unsigned char> frames(buf.data, buf.data + buf.frameSize);
    buf.reset();
    frames.insert(frames.end(), buf.data, buf.data + buf.frameSize);
    put("rpl", "two_frames.bin", frames);
    // A pad gadget's record as its writer packs it.
    ePadGadget pad;
    pad.padState = 0x00801202;
    pad.reverseXStick = true;
    unsigned char record[ePadGadget::RECORD_SIZE];
    put("rpl", "pad_record.bin", std::vector<unsigned char>(record, record + pad.packBytes(record)));
    // A contact history's record: the base without an edge, and with an
    // edge and the pad's record after it.
    {
        eRef<eHistory> h = new eHistory();
        h->groundType = 1;
        h->envState = 0x204;
        unsigned char rec[128];
        put("history_record", "base.bin", std::vector<unsigned char>(rec, rec + h->packBytes(rec)));
        h->attachRplClient(&pad);
        const int n = h->packBytes(rec);
        std::vector<unsigned char> withEdge(rec, rec + 36);
        const unsigned char edge[2 + 48] = {0, 1};
        withEdge.insert(withEdge.end(), edge, edge + sizeof edge);
        withEdge.insert(withEdge.end(), rec + 38, rec + n);
        put("history_record", "edge_and_pad.bin", withEdge);
    }
    for (auto& r : receivers)
        unregisterObjectInTheObjects(r);
    Actor::theActors.empty();
}

std::string readSource(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void archives()
{
    eRef<eIntMsg> i = new eIntMsg(eString("abc"), 3);
    put("archive", "int_msg.ar", saveRoot(i, 160));
    eRef<eObjectMsg> o = new eObjectMsg(eString("obj"), new eFloatTriple(ePoint3(1, 2, 3)));
    o->setSender(o.get());
    put("archive", "object_msg.ar", saveRoot(o, 177));
    o->setSender(nullptr);

    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eGroup* mid = new eGroup(eString("mid"), root);
    eNode* a = new eNode(eString("a"), mid);
    eNode* b = new eNode(eString("b"), root);
    a->setDrawPassMask(eNode::D1);
    b->setSphBound(eSphere(ePoint3(1, 2, 3), 4));
    for (int version : {140, 142, 146, 177})
        put("archive", "tree_" + std::to_string(version) + ".ar", saveRoot(root, version));

    // Level records: a proxy, and grass instances in both of their forms.
    eRef<eProxy> proxy = new eProxy();
    proxy->setTargetName("lantern");
    proxy->setCategory(eProxy::CAT_GEOPROXY);
    put("archive", "proxy_177.ar", saveRoot(proxy, 177));
    eRef<eMultiTransform> grass = new eMultiTransform();
    grass->setMatrixCount(3);
    for (int version : {176, 177})
        put("archive", "grass_" + std::to_string(version) + ".ar", saveRoot(grass, version));

    // A forest of two trees round its template cylinder, and a small NPC
    // map with a navigation point and a listed object.
    eRef<eForest> forest = new eForest();
    eTransform* holder = new eTransform(eString("template"), forest);
    eCylNode* shape = new eCylNode();
    shape->radius = 1.0f;
    shape->height = 4.0f;
    holder->attachChild1(shape);
    forest->setCylNode(shape);
    forest->addTree(eSRP(eCtorIDENTITY));
    forest->addTree(eSRP(eQuat(0, 0, 0, 1), ePoint3(5, 0, 0), 2.0f));
    put("archive", "forest_177.ar", saveRoot(forest, 177));
    eRef<eNPCMap> map = new eNPCMap();
    map->resize(3, 2);
    map->cells[1].height = -7;
    map->boxMax = ePoint3(72, 48, 10);
    map->words.add(5u);
    map->attachChild(new eNaviPoint(), -1);
    map->groupManager.groups.add(new eFloatTriple(ePoint3(1, 2, 3)));
    static_cast<eRefCounter*>(map->groupManager.groups[0])->addRef();
    put("archive", "npc_map_177.ar", saveRoot(map, 177));

    // Sound keys of an animation track, in their three record forms.
    eRef<eSoundCtrl> keys = new eSoundCtrl();
    keys->oortAfter = OORT_LOOP;
    keys->end = 30.0f;
    for (int k = 0; k < 2; ++k)
    {
        eSoundKey key;
        key.time = 10.0f * float(k);
        key.sampleName = k ? "hoof" : "snort";
        keys->keys.add(key);
    }
    for (int version : {90, 95, 177})
        put("archive", "sound_keys_" + std::to_string(version) + ".ar", saveRoot(keys, version));

    // Sound emitters of every kind, each with the keys of one track.
    eRef<eSndEmiterBox> box = new eSndEmiterBox();
    box->getMultiSoundCtrl()->tracks.add(keys);
    put("archive", "emitter_box_177.ar", saveRoot(box, 177));
    eRef<eSndEmiterOmni> omni = new eSndEmiterOmni(500.0f, 2000.0f);
    omni->getMultiSoundCtrl()->tracks.add(keys);
    put("archive", "emitter_omni_177.ar", saveRoot(omni, 177));
    eRef<eSndEmiterDir> dir = new eSndEmiterDir();
    put("archive", "emitter_dir_177.ar", saveRoot(dir, 177));
    eRef<eSndEmiterAmb> amb = new eSndEmiterAmb();
    put("archive", "emitter_amb_177.ar", saveRoot(amb, 177));

    // Effect archives as the pooled effect player loads them: one node under
    // the archive's root, an actor or (refused by the player) a transform.
    for (bool actor : {true, false})
    {
        eRef<eGroup> fxRoot = new eGroup(eString("dust"), nullptr);
        eNode* top = actor ? static_cast<eNode*>(new Actor()) : static_cast<eNode*>(new eTransform());
        top->setName(eString("dust"));
        fxRoot->attachChild(top, -1);
        put("archive", actor ? "fx_actor_177.ar" : "fx_not_actor_177.ar", saveRoot(fxRoot, 177));
    }
}

// Keyed curves and the particle controllers that hold them, with compiled
// tables (whose raw big-endian words travel in the record) and without.
void particleRecords()
{
    eRef<ePosCtrl> pos = new ePosCtrl();
    pos->speedCurve.addKey(eLinearKey{0.0f, 4.0f});
    pos->speedCurve.addKey(eLinearKey{0.5f, 1.0f});
    pos->speedCurve.addKey(eLinearKey{1.0f, 0.0f});
    pos->riseCurve.addKey(eLinearKey{0.0f, 0.5f});
    pos->sizeCurve.addKey(eLinearKey{0.0f, 2.0f});
    pos->sizeCurve.addKey(eLinearKey{1.0f, 8.0f});
    pos->compile(6.0f);
    for (int version : {58, 59, 177})
        put("archive", "pos_ctrl_" + std::to_string(version) + ".ar", saveRoot(pos, version));
    eRef<eRotCtrl> rot = new eRotCtrl();
    rot->spinCurve.addKey(eLinearKey{0.0f, 90.0f});
    rot->spinCurve.addKey(eLinearKey{1.0f, -90.0f});
    put("archive", "rot_ctrl_177.ar", saveRoot(rot, 177));
    eRef<eColorCtrl> color = new eColorCtrl();
    color->repeat = 2;
    color->alphaCurve.addKey(eLinearKey{0.0f, 1.0f});
    color->alphaCurve.addKey(eLinearKey{1.0f, 0.0f});
    const float ramp[5][4] = {{0.0f, 1, 1, 1}, {0.25f, 1, 1, 0}, {0.5f, 1, 0.5f, 0}, {0.75f, 1, 0, 0}, {1.0f, 0.2f, 0.2f, 0.2f}};
    for (const auto& k : ramp)
        color->colorCurve.addKey(e3fKey{k[0], ePoint3(k[1], k[2], k[3])});
    color->compile(4.0f);
    put("archive", "color_ctrl_177.ar", saveRoot(color, 177));
    eRef<eOscilationCtrl> wobble = new eOscilationCtrl();
    wobble->amplitudeXCurve.addKey(eLinearKey{0.0f, 3.0f});
    wobble->phaseXCurve.addKey(eLinearKey{0.0f, 30.0f});
    put("archive", "oscilation_ctrl_177.ar", saveRoot(wobble, 177));
    eLinearCtrl curve(pos->speedCurve);
    curve.compile(3.0f, true, false);
    put("archive", "linear_ctrl_177.ar", saveRoot(&curve, 177));
    e3fCtrl colors(color->colorCurve);
    colors.compile(3.0f, false);
    put("archive", "3f_ctrl_177.ar", saveRoot(&colors, 177));

    // The four emitter kinds, each with a particle set (one naming an image
    // list), at the versions where fields were added.
    eRef<eParticleEmiter> kinds[4] = {new ePointEmiter(), new eLineEmiter(), new ePlaneEmiter(), new eSphereEmiter()};
    const char* const kindNames[4] = {"point", "line", "plane", "sphere"};
    for (int k = 0; k < 4; ++k)
    {
        eParticleSet* set = new eParticleSet();
        set->rate = 0.5f;
        set->lifetime = 8.0f;
        set->maxCount = 4;
        set->setTotalCount(4);
        set->posCtrl = pos;
        set->colorCtrl = color;
        if (k == 0)
        {
            set->iflName = "fx\\spark.ifl";
            set->iflOwnClock = true;
        }
        kinds[k]->attachChild(set, -1);
        kinds[k]->soundName = "crackle.wav";
        for (int version : {70, 105, 151, 164, 177})
            put("archive", std::string("emitter_") + kindNames[k] + "_" + std::to_string(version) + ".ar",
                saveRoot(kinds[k].get(), version));
    }

    // Weather fields (a geometry record each; loading builds the flakes),
    // the sky's groups, and the drop, ring and print objects the rain, the
    // water rings and the footprints clone their meshes from.
    eRef<eSnow> fields[6] = {new eSnow(),         new eForrestFlakes(), new eBubbleFlakes(),
                             new eLavaFlakes(),   new ePlanktonFlakes(), new eRain()};
    for (eRef<eSnow>& f : fields)
        put("archive", std::string("weather_") + f->getType()->getName() + "_177.ar", saveRoot(f.get(), 177));
    eRef<eDepthless> sky = new eDepthless();
    sky->attachChild(new eAlternativeProjection(), -1);
    put("archive", "depthless_177.ar", saveRoot(sky.get(), 177));
    for (const char* name : {"rain_drop", "water_ring", "foot_print"})
    {
        eRef<eGroup> holder = new eGroup();
        eTransform* t = new eTransform();
        t->attachChild(new eTriMesh(), -1);
        holder->attachChild(t, -1);
        put("archive", std::string(name) + "_177.ar", saveRoot(holder.get(), 177));
    }
    eRef<ePointEmiter> splash = new ePointEmiter();
    put("archive", "rain_splash_177.ar", saveRoot(splash.get(), 177));
}

// Camera zone packets in both record forms (with a direction hint from
// version 128, without one before), and a shake scene as the game camera
// loads it: a dummy whose transform combines a keyed position.
void cameraRecords()
{
    eRef<eCameraZonePacket> zone = new eCameraZonePacket;
    zone->optimalH = 300.0f;
    zone->optimalR = 450.0f;
    zone->hintMode = 1;
    zone->hintPoint = ePoint3(10.0f, -20.0f, 30.0f);
    for (int version : {127, 128, 177})
        put("archive", "zone_packet_" + std::to_string(version) + ".ar", saveRoot(zone.get(), version));
    eRef<eScene> scene = new eScene();
    eTransform* dummy = new eTransform();
    dummy->setName("+Dummy01");
    eSRPCombineCtrl* xform = new eSRPCombineCtrl();
    ePoint3LeafCtrl* keys = new ePoint3LeafCtrl();
    keys->addKey(ePoint3Key(0.0f, ePoint3(4.0f, 0.0f, -2.0f), ePoint3(0.0f), ePoint3(0.0f)));
    keys->addKey(ePoint3Key(20.0f, ePoint3(0.0f), ePoint3(0.0f), ePoint3(0.0f)));
    xform->positionCtrl = keys;
    dummy->setSRPCtrl(xform);
    scene->attachChild(dummy, -1);
    put("archive", "shaking_camera_offset_177.ar", saveRoot(scene.get(), 177));

    // A spline camera's controller, with its master and path, in the record
    // without (before 124) and with the eye height and clamp switches.
    eRef<eCamera> master = new eCamera;
    ePathCamCtrl* pathCtrl = new ePathCamCtrl(master.get());
    master->attachCtrl(pathCtrl);
    eBezierSplineNode* path = new eBezierSplineNode;
    eSpline3D* spline = new eSpline3D;
    spline->addKnot(ePoint3(0.0f), ePoint3(-100.0f, 0.0f, 0.0f), ePoint3(100.0f, 0.0f, 0.0f), eString("a"));
    spline->addKnot(ePoint3(900.0f, 300.0f, 50.0f), ePoint3(800.0f, 300.0f, 50.0f), ePoint3(1000.0f, 300.0f, 50.0f),
                    eString("b"));
    path->addSpline(spline);
    pathCtrl->path = path;
    pathCtrl->actPathPos = 0.4f;
    pathCtrl->eyeMode = 2;
    pathCtrl->height = 150.0f;
    for (int version : {123, 124, 177})
        put("archive", "path_cam_ctrl_" + std::to_string(version) + ".ar", saveRoot(pathCtrl, version));
    put("archive", "path_camera_177.ar", saveRoot(master.get(), 177));
}

// Routes as levels hold them: a group whose spline node has one key (no
// span to divide) and two keys, beside the "#" group of an actor's place.
void routeRecords()
{
    for (int keys : {1, 2})
    {
        eRef<eGroup> route = new eGroup(eString("route"), nullptr);
        eBezierSplineNode* node = new eBezierSplineNode;
        node->setName("ROUTE_01");
        eSpline3D* spline = new eSpline3D;
        for (int k = 0; k < keys; ++k)
        {
            const ePoint3 p(0.0f, 300.0f * float(k), 0.0f);
            spline->addKnot(p, p - ePoint3(0.0f, 100.0f, 0.0f), p + ePoint3(0.0f, 100.0f, 0.0f),
                            eString(k ? "#b" : "#a"));
        }
        spline->calculateSplineLength();
        node->addSpline(spline);
        route->attachChild(node, -1);
        new eGroup(eString("#a"), route.get());
        put("archive", "route_" + std::to_string(keys) + "_keys_177.ar", saveRoot(route.get(), 177));
    }
}

void samples()
{
    std::vector<int16_t> pcm(700);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000.0 * std::sin(0.1 * double(i)));
    const unsigned short speech[3] = {1, 200, 3000};
    put("dsp", "one_shot.dsp", writeDspFile(pcm.data(), int(pcm.size()), 32000, false));
    put("dsp", "looped_speech.dsp", writeDspFile(pcm.data(), 100, 22050, true, speech, 3));
}

// Music streams: a song of one block and a short one (size 0), and a
// cut-scene stream of two blocks with 48-byte sub-packets.
void musicStreams()
{
    std::vector<unsigned char> song(2 + 16384 + 700);
    for (size_t i = 2; i < song.size(); ++i)
        song[i] = (unsigned char)(i * 37);
    song[0] = song[1] = 0;
    put("music_stream", "song.raw", song);
    std::vector<unsigned char> rtc(2 + 2 * (16384 + 48));
    for (size_t i = 2; i < rtc.size(); ++i)
        rtc[i] = (unsigned char)(i * 11);
    rtc[0] = 48;
    rtc[1] = 0;
    put("music_stream", "cutscene.raw", rtc);
}

// Cut-scene files: a camera actor with an animated camera and target, an
// actor with an animated and a constant element, 64-byte frames in 1,040-byte
// sub-packets; the sub-packet target's input is the header's length, the
// header and the sub-packets of 40 frames.
void rtcFiles()
{
    eRtcWriterHeader h;
    h.subpacketSize = 1040;
    h.numFrames = 40;
    h.numPositions = 2;
    h.numRotations = 3;
    h.numValues = 4;
    eRtcWriterElement camera, target, root, fixed;
    camera.name = "Camera01";
    camera.posOffset = 0;
    camera.rotOffset = 24;
    camera.valueOffset = 48;
    target.name = "Camera01.Target";
    target.posOffset = 12;
    target.valueOffset = 52;
    root.name = "$mh";
    root.rotOffset = 32;
    root.valueOffset = 56;
    fixed.name = "tail";
    h.actors = {{"RTC_", {camera, target}}, {"looker", {root, fixed}}, {"", {}}};
    const std::vector<unsigned char> header = writeRtcHeaderFile(h);
    put("rtc_header", "camera_and_actor.esrtch", header);
    eRtcWriterHeader old = h;
    old.version = 2;
    old.actors.resize(1);
    put("rtc_header", "version2.esrtch", writeRtcHeaderFile(old));

    std::vector<unsigned char> frames(40 * 64);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (unsigned char)(i * 13);
    std::vector<unsigned char> input = {(unsigned char)header.size(), (unsigned char)(header.size() >> 8)};
    input.insert(input.end(), header.begin(), header.end());
    for (uint32_t seq = 0; seq < 40; seq += 16)
    {
        const uint32_t n = std::min<uint32_t>(16, 40 - seq);
        const std::vector<unsigned char> sp = writeRtcSubpacket(1040, seq, n, frames.data() + seq * 64, 64);
        input.insert(input.end(), sp.begin(), sp.end());
    }
    put("rtc_subpacket", "three_subpackets.bin", input);
}

void meshes()
{
    eRef<eTriMesh> m = new eTriMesh();
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->setVertexCount(4);
    for (int i = 0; i < 4; ++i)
        g->pointArray->items[i] = ePoint3(float(i & 1), float(i >> 1), 0.0f);
    g->indexArray = new eIndexArray(6);
    const unsigned short idx[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        g->indexArray->items[i] = idx[i];
    m->setGeoSet(g);
    for (int version : {98, 157, 158, 173})
    {
        eArchive ar;
        ar.saveBegin(version, false);
        writeTriMeshRecord(ar, m);
        ar.saveClose();
        put("mesh", "mesh_" + std::to_string(version) + ".ar", ar.data(), ar.length());
        put("hero_query", "mesh_" + std::to_string(version) + ".ar", ar.data(), ar.length());
    }
}

eRef<eBitmap> pictureBitmap(int w, int h)
{
    eRef<eBitmap> b = new eBitmap(w, h, eBitmap::RGBA8);
    Picture p = testPicture(w, h);
    for (size_t i = 0; i < p.px.size(); ++i)
    {
        unsigned char* t = b->getImage() + 4 * i;
        t[0] = p.px[i].r, t[1] = p.px[i].g, t[2] = p.px[i].b, t[3] = p.px[i].a;
    }
    return b;
}

void bitmapRecords()
{
    unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // pixels in the record, not a file name
    eRef<eBitmap> rgba = pictureBitmap(4, 4);
    rgba->setName("rgba.tga");
    eRef<eBitmap> dxt = pictureBitmap(8, 8);
    dxt->convertTo(eBitmap::DXT1);
    eRef<eBitmap> pal = new eBitmap(4, 2, eBitmap::PAL8_RGBA8);
    for (int i = 0; i < 8; ++i)
        pal->getImage()[i] = (unsigned char)(i * 3);
    for (int i = 0; i < eBitmap::PALETTE_SIZE; ++i)
        pal->getPalette()[i] = (unsigned char)(i * 7);
    rgba->setAlphaSubBitmap(pal);
    for (int version : {100, 156, 160, 177})
    {
        std::string v = "_" + std::to_string(version) + ".ar";
        put("bitmap_record", "rgba" + v, saveRoot(rgba, version));
        put("bitmap_record", "dxt1" + v, saveRoot(dxt, version));
        put("bitmap_record", "pal8" + v, saveRoot(pal, version));
    }
    eRef<eTexture> t = new eTexture(dxt);
    put("bitmap_record", "texture_177.ar", saveRoot(t, 177));
    // No width over 4x2 stored pixels: the upload's resampling up to 4x4 had
    // no source, and once moved the sizes on, so the upload read past them.
    eRef<eBitmap> empty = pictureBitmap(4, 2);
    empty->width = 0;
    put("bitmap_record", "zero_width_177.ar", saveRoot(empty, 177));
    rgba->setAlphaSubBitmap(nullptr);
    eBitmap::_ImageSerializationMode = mode;
}

void images()
{
    Picture p = testPicture(4, 3);
    put("bmp", "rgb24.bmp", bmp(p, 24));
    put("bmp", "rgb32.bmp", bmp(p, 32));
    Picture idx = p;
    for (auto& c : idx.px)
        c.r %= 16;
    std::vector<eColor4ub> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(eColor4ub{(unsigned char)(i * 10), (unsigned char)i, 7, 0});
    put("bmp", "pal8.bmp", bmp(idx, 8, 16, &palette));
    put("bmp", "pal8_full.bmp", bmp(idx, 8, 0, &palette));

    put("tga", "rgba32.tga", tgaTrueColour(p, 32, 8, 2));
    put("tga", "rgb24.tga", tgaTrueColour(p, 24, 0, 0));
    put("tga", "rgb16.tga", tgaTrueColour(p, 16, 1, 1));
    put("tga", "grey.tga", tgaGrey(p, 3));
    put("tga", "mapped24.tga", tgaMapped(idx, palette, 0, 24, 2));
    put("tga", "mapped32.tga", tgaMapped(idx, palette, 0, 32, 0));
    eRef<eBitmap> b = pictureBitmap(8, 4);
    put("tga", "encoded.tga", tgaEncode(b));

    // The plant scatter's legend (three squares) and class file, behind the
    // legend's length.
    eRef<eBitmap> legend = pictureBitmap(30, 10);
    const Bytes legendTga = tgaEncode(legend);
    for (const char* text : {"-verbose\n-degradation 100 / 50\n-minShadow 0.4\ngrass:tuft 20 0.5\nbluebell 30 0.2\n"
                             "buttercup 25 0.75\n",
                             "bluebell 30 0.2\ngrass:tuft 20 0.5\n"})
    {
        Bytes in;
        const size_t n = legendTga.size();
        for (int k = 0; k < 4; ++k)
            in.push_back((unsigned char)(n >> (8 * k)));
        in.insert(in.end(), legendTga.begin(), legendTga.end());
        in.insert(in.end(), text, text + std::strlen(text));
        put("grass_classes", text[0] == '-' ? "classes.bin" : "grass_after_flowers.bin", in);
    }

    Bytes texels;
    for (int i = 0; i < 32; ++i)
        texels.push_back((unsigned char)(i * 37 + 5));
    put("dds", "dxt1_4.dds", dds(4, 4, 0x31545844, Bytes(texels.begin(), texels.begin() + 8)));
    put("dds", "dxt1_8.dds", dds(8, 4, 0x31545844, texels));
    put("dds", "dxt5.dds", dds(100, 4, 0x44585435, Bytes(64, 0)));
    put("dds", "plain.dds", dds(4, 0, 0, Bytes(8, 0)));
}

void streams()
{
    std::vector<unsigned char> level = saveRoot(pictureBitmap(4, 4), 177);
    eGroupStreamWriter w("g");
    w.addFile("levels/a.ar", level);
    w.addExists("tex/b.tga");
    w.addFile("scripts/c.txt", std::string("// a script\nint x = 1;\n"));
    w.beginLang("en");
    w.addFile("localization/en/lang_en.ini", std::string("TAG,0,\"text\"\r\n"));
    w.beginLang("de");
    w.addFile("localization/de/lang_de.ini", std::string("TAG,0,\"Text\"\r\n"));
    // The target pads the language-independent section itself when header
    // byte 11 says so: the seed leaves out all but its end record.
    eByteBuffer full = w.build();
    uint32_t nsize = uint32_t(full[4]) | uint32_t(full[5]) << 8 | uint32_t(full[6]) << 16 | uint32_t(full[7]) << 24;
    size_t used = nsize;
    while (used > 0 && full[used - 1] == 0)
        --used;
    used = (used + 127) / 128 * 128 + 128;
    eByteBuffer plain(full.begin(), full.begin() + long(used));
    plain.insert(plain.end(), full.begin() + long(nsize), full.end());
    for (int i = 0; i < 4; ++i)
        plain[size_t(4 + i)] = uint8_t(used >> (8 * i));
    plain[11] |= 1;
    put("group_stream", "plain.pak", plain);
    // Another unread header byte picks the compressed form in the target.
    eByteBuffer packed = plain;
    packed[10] |= 1;
    put("group_stream", "compressed.pak", packed);

    eGroupStreamWriter one("h");
    one.addFile("only.bin", std::string(3000, 'x'));
    put("group_stream", "one_item.pak", one.build());

    std::string text = "Lines of text compress well.\n";
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += text + std::to_string(i) + "\n";
    put("zstr", "text.binz", eZstrCompress(many.data(), many.size(), 6));
    put("zstr", "stored.binz", eZstrCompress(level.data(), level.size(), 0));
    // Past the first block the reader reads ahead: stored data just over it.
    // Seeds stay small, since the fuzzer takes the largest as its input limit.
    std::vector<unsigned char> big(eFSZstr::ZSTR_FIRST_BLOCK + 2000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (unsigned char)((i * 7) ^ (i >> 9));
    put("zstr", "two_blocks.binz", eZstrCompress(big.data(), big.size(), 0));
    put("zstr", "empty.binz", eZstrCompress(nullptr, 0, 6));

    eRpkWriter pk;
    pk.addFile("levels/demo.ar", level, true);
    pk.addFile("Tex/Sky.tga", std::string(600, 's'), false);
    pk.addFile("localization/en/lang_en.ini", std::string("TAG,0,\"text\"\r\n"), true);
    put("package", "media.erpk", pk.build());
    eRpkWriter single;
    single.addFile("a.bin", big, false);
    put("package", "one_file.erpk", single.build());
}

void texts(const std::string& source)
{
    eArray<eLangEntry> entries;
    entries.add(eLangEntry{"MENU_START", eStringW(u"Start"), 0, false});
    entries.add(eLangEntry{"GREETING", eStringW(u"Hello %player%, 100%% ready"), 1, false});
    entries.add(eLangEntry{"PRESS_A", eStringW(u"Press #A# to jump"), 0, false});
    entries.add(eLangEntry{"menu_start", eStringW(u"start"), 0, false});
    entries.add(eLangEntry{"MENU_START", eStringW(u"Start again"), 0, false});
    eArray<unsigned char> table = eLang::formatTable(entries, true);
    put("lang", "table_bom.ini", table.items, size_t(table.count));
    eArray<unsigned char> bare = eLang::formatTable(entries, false);
    put("lang", "table.ini", bare.items, size_t(bare.count));
    std::u16string comment = u"// a comment\r\nTAG,0,\"x\"\r\n";
    put("lang", "comment.ini", comment.data(), comment.size() * 2);
    // A 100,000-letter span between two signs once took the reader most of a
    // minute, a letter at a time.
    eArray<unsigned char> longSpans = eLang::formatTable(longSpanLanguageEntries(100000), true);
    put("lang", "long_spans.ini", longSpans.items, size_t(longSpans.count));

    // Long operator chains nest a level a term: the compiler refuses them
    // cleanly where its recursive passes once ran out of stack. Both sides of
    // the limit, and a whole chain of the size that once overflowed.
    for (int terms : {900, 1100, 100000})
        put("compile", "chain_" + std::to_string(terms) + ".def", expressionChainScript("Chain", terms));

    put("pva", "hero.pva", std::string("; a list\nmodels = a, b\nscale = 2\nidle | idle\n"
                                       "run | run_fast 10 20 zero\ntrot | $(Model)_trot 5 zerox\n$\n"));

    put("options", "morlakin2.ini", readSource(source + "/demo/media/morlakin2.ini"));
    put("options", "options.ini", std::string("// comment\n-ltl /* block */ -lang=de\n@other.ini\n"
                                              "#include \"more.ini\"\n-memorytracker levels/demo.ar\n"));

    // Cut-scene subtitles over the fuzz target's tags A to D.
    put("subtitles", "times.txt",
        std::string("; timed tags\n0:10 A\n1:0 B // two lines\n2:15 -1\n3:0 C\n$\nnot read\n"));
    put("subtitles", "too_long.txt", std::string("0:0 A\n0:29 D\n"));

    // The level table: a levels.ini, a NUL byte, an items.ini.
    put("level_table", "table.txt",
        std::string("; the table\nforest woods [rain] [fog=0.5] [music=\"calm\"]\nmp_race\nmp:hills\n"
                    "river [title=\"a]b\"][laps=2.9] [start=\"4,5\"]\nlast\nchapter1 1 (0 1 2)\n$\n") +
            std::string(1, '\0') + "forest: 3,,7\nriver: 1,2,3,4,5,6\ntotal: 9\n");
    // The demo disc's table, as its builder writes it.
    put("level_table", "demo_disc.txt",
        readSource(source + "/demo/media/levels.ini") + std::string(1, '\0') + readSource(source + "/demo/media/items.ini"));
    writeReplicationSeeds();

    // The demo builder's source texts: a hero script with its parts.
    put("disc_text", "riding.txt",
        "{{part a.def}}\n{{part b.def}}\nprintln(\"{{tag}}\")\n" + std::string(1, '\0') +
            readSource(source + "/demo/media/parts/riding/walktrot.def") + std::string(1, '\0') +
            readSource(source + "/demo/media/parts/riding/rider.def"));

    // Flow diagrams and level property files: the demo disc's, and a diagram
    // with every node kind and a bad event.
    put("vfd", "lamp.vfd", readSource(source + "/demo/media/levels/flow/lamp.vfd"));
    put("vfd", "beacon.vfd", readSource(source + "/demo/media/levels/flow/beacon.vfd"));
    put("vfd", "every_node.vfd",
        std::string("<interaction><objects><object type=\"eNgStarter\"/><object type=\"eNgTimer\"/>"
                    "<object type=\"eNgCondition\"/><object type=\"eNgSetPFA\"/><object type=\"eNgBarrier\"/>"
                    "<object type=\"eNgRandomizer\"/><object type=\"eNgLog\"/><object type=\"eNgExternalSend\"/>"
                    "<object type=\"eNgExit\"/><object type=\"eNgQuestion\"/></objects><events>"
                    "<event sourceObjectIdx=\"0\" sourceOutput=\"_onStart\" targetObjectIdx=\"1\" "
                    "targetInput=\"start\"/><event sourceObjectIdx=\"1\" sourceOutput=\"_onTick\" "
                    "targetObjectIdx=\"9\" targetInput=\"ask\"/><event sourceObjectIdx=\"9\" sourceOutput=\"_a\" "
                    "targetObjectIdx=\"4\" targetInput=\"in1\"/><event sourceObjectIdx=\"-1\" "
                    "sourceOutput=\"x\" targetObjectIdx=\"2\" targetInput=\"compare\"/></events></interaction>\n"));
    put("level_props", "lamp.exaprops", readSource(source + "/demo/media/scripts/demo/Lamp.exaprops"));
    put("level_props", "levelProps.exlprops", readSource(source + "/demo/media/levels/flow/levelProps.exlprops"));

    put("proxy_actions", "lowActions.txt", std::string("; the console's proxies\nskip a*\nlow b_*\nkill *\n$\nburn\n"));
    put("proxy_actions", "bad.txt", std::string("KILL x\n// c\nnuke y\n"));

    put("pad_script", "all_commands.txt",
        std::string("# every command\n"
                    "0 0 connect\n0 0 nunchuk on\n0 0 press A B 1 2 PLUS MINUS HOME\n"
                    "1 0 release A B\n1 0 press UP DOWN LEFT RIGHT Z C\n2 0 stick 0.5 -1\n"
                    "2 0 pointer 0.25 -0.75\n3 0 pointer off\n3 0 acc 0 1 0\n3 0 nacc 0.1 0.2 -0.3\n"
                    "4 1 connect\n4 1 nosample\n5 0 nunchuk off\n6 0 disconnect\n"));

    // The key map as --help prints it, and one with the lines it reports.
    {
        char* text = nullptr;
        size_t length = 0;
        if (FILE* f = open_memstream(&text, &length))
        {
            padKeymapReset();
            padKeymapPrint(f);
            std::fclose(f);
            put("keymap", "default.ini", std::string(text, length));
            std::free(text);
        }
    }
    put("keymap", "reported.ini",
        std::string("[keys]\na = Return, Keypad 0 ; comment\njump = Space\nb Left Alt\nc = Q, NoSuchKey\n"
                    "minus =\nup = W, A, S, D, Up\n") +
            std::string(300, 'x') + "\nhome = Esc\001ape\n");
}

// The demo disc's layouts, as its builder writes them.
void layouts()
{
    registerEngineFileHandlers();
    menuRegistration();
    for (eUIAsset* made : {makeLoadingScreenLayout(), makePanelLayout(), makeMenuLayout()})
    {
        eRef<eUIAsset> layout = made;
        std::string name = layout->getFileName().c_str();
        name = name.substr(name.find('/') + 1);
        put("ui_layout", name, eXmlSerializer::toText(layout));
    }
}

} // namespace

namespace {
// Slot files as the save code writes them: a list of three levels with
// progress of every kind, whole and cut to its header and data area.
void saves()
{
    eRef<eLevelList> list(new eLevelList());
    const char levels[] = "first\nsecond\nthird\n";
    list->parseText("levels.ini", levels, sizeof levels - 1, "level");
    list->newGame();
    list->setPersistentFloat(3, 2.5f);
    list->setPersistentBool(40, true);
    list->setPersistentBuffer("missions", "mission!", 8);
    list->getLevel(1)->_store.cellCount = 2;
    list->globalStore.cellCount = 0xFFFF;
    theSaveGame.beginSave();
    list->serialize(theSaveGame);
    theSaveGame.endSave();
    put("save_slot", "slot.bin", theSaveGame.bytes(), eSaveGame::TOTAL_SAVE_SIZE);
    put("save_slot", "slot_data.bin", theSaveGame.bytes(), eSaveGame::DATA_END);
    {
        // A slot as the slot chooser shows it: a girl rider of two hours'
        // play, dressed by the selection in "My_Avatar".
        eRef<eLevelList> dressed(new eLevelList());
        dressed->parseText("levels.ini", levels, sizeof levels - 1, "level");
        dressed->newGame();
        dressed->setPersistentFloat(8, 1.0f);
        dressed->gameTick(125 * 60.0f);
        int selection[CUSTOMIZATION_SELECTION_SIZE];
        for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
            selection[i] = i < 5 ? (i * 7 + 1) % 3 : -1;
        unsigned char look[eCustomizator::SAVE_BYTES];
        eCustomizator::encodeSelection(selection, look);
        dressed->buffers.setBufferExact("My_Avatar", look, eCustomizator::SAVE_BYTES);
        theSaveGame.beginSave();
        dressed->serialize(theSaveGame);
        theSaveGame.endSave();
        put("save_slot", "dressed_girl.bin", theSaveGame.bytes(), eSaveGame::TOTAL_SAVE_SIZE);
    }
    // The header's values: a short name with progress, and a full-length one.
    eSaveGame::GameProgress progress;
    for (int i = 0; i < eSaveGame::NUM_PROGRESS_FIELDS; ++i)
        progress.values[i] = float(i * 3) - 1.5f;
    theSaveGame.setProgress(progress);
    theSaveGame.setProfileName(u"Rider");
    put("save_header", "short_name.bin", theSaveGame.bytes() + eSaveGame::PROFILE_NAME_AT,
        2 * eSaveGame::PROFILE_NAME_LENGTH);
    std::vector<unsigned char> header(theSaveGame.bytes() + eSaveGame::PROFILE_NAME_AT,
                                      theSaveGame.bytes() + eSaveGame::PROFILE_NAME_AT + 2 * eSaveGame::PROFILE_NAME_LENGTH);
    header.insert(header.end(), theSaveGame.bytes() + eSaveGame::PROGRESS_AT,
                  theSaveGame.bytes() + eSaveGame::PROGRESS_AT + 4 * eSaveGame::NUM_PROGRESS_FIELDS);
    put("save_header", "name_and_progress.bin", header);
    theSaveGame.setProfileName(u"ABCDEFGHIJKLMNOPQRST");
    put("save_header", "full_name.bin", theSaveGame.bytes() + eSaveGame::PROFILE_NAME_AT,
        2 * eSaveGame::PROFILE_NAME_LENGTH);
    for (const char* n : {"gpobjects\\obstacle_130_300_20_oxer\\_scripts\\x.def",
                          "gpObjects\\obstacle_invisible\\_scripts\\przeszkoda.def", "gpobjects\\obstacle_100_-200_30"})
        put("obstacle_name", std::string("name") + std::to_string(std::strlen(n)) + ".txt", std::string(n));
    {
        // The career's buffers as a new game writes them, with one judged
        // record.
        eResultsManager::Record recs[eResultsManager::NUM_RECORDS];
        recs[2].time = 59.99f;
        recs[2].score = 0;
        recs[2].total = 59.99f;
        recs[2].success = true;
        eResultsManager::RivalPair pairs[eResultsManager::NUM_RIVAL_PAIRS];
        for (int k = 0; k < eResultsManager::NUM_RIVAL_PAIRS; ++k)
            pairs[k] = eResultsManager::drawRivalPair();
        std::vector<unsigned char> bytes(eResultsManager::RESULTS_SIZE + eResultsManager::RIVALS_SIZE);
        eResultsManager::writeRecords(recs, bytes.data());
        eResultsManager::writeRivals(pairs, bytes.data() + eResultsManager::RESULTS_SIZE);
        put("career_buffers", "new_game.bin", bytes);
    }
    {
        // The mission table of a career under way: three jumping missions,
        // two unlocked, one with a result.
        eMissionManager::MissionData missions[eMissionManager::NUM_MISSIONS];
        for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
            missions[k] = eMissionManager::defaultMission(k);
        for (int k : {1, 5, 9})
            missions[k].type = 2;
        missions[1].unlocked = missions[5].unlocked = true;
        missions[5].result = 3;
        std::vector<unsigned char> bytes(eMissionManager::BUFFER_SIZE);
        eMissionManager::writeMissions(missions, bytes.data());
        put("missions", "career.bin", bytes);
    }
    put("pfa_names", "persistent_floats.def",
        std::string("// names\n#define PFA_hasSaddle 12\n#define PFA_coins 3\n#define AID_speed 4\n"
                    "#define PFA_half 1.5\n#define PFA_ 7\n"));
}

// The demo disc's banks at the current version and at the versions that
// dropped actor records (175: no scales) and widths and blend modes (168);
// selection buffers of the girl's record, of nothing and of values that are
// no choice.
void banks()
{
    for (eDemoBankKind k : {DEMO_BANK_GIRL, DEMO_BANK_BOY, DEMO_BANK_HORSE})
        for (int version : {177, 175, 168})
        {
            eRef<eCustomizationBank> bank = makeDemoBank(k, 16);
            put("customization_bank", "bank" + std::to_string(int(k)) + "_" + std::to_string(version) + ".car",
                demoBankArchive(bank, version));
        }
    const int selections[3][5] = {{0, 0, 0, 1, 0}, {-1, -1, -1, -1, -1}, {7, 0x7FFFFFFF, -2, 3, 1}};
    for (int s = 0; s < 3; ++s)
    {
        std::vector<unsigned char> bytes(80, 0xFF);
        for (int i = 0; i < 5; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[size_t(4 * i + b)] = (unsigned char)(uint32_t(selections[s][i]) >> (24 - 8 * b));
        put("selection_buffer", "selection" + std::to_string(s) + ".bin", bytes);
    }
}
// Navigation caches: the demo yard's (two meshes, two tables, a portal and a
// spring), a single square at one table, and the square in the older
// 16-byte triangle records.
void naviCaches()
{
    put("navi_cache", "yard.naviworld", yardNavigation().bytes());
    for (int version : {177, 164})
    {
        NaviCacheModel m;
        m.archiveVersion = version;
        m.vertices = {ePoint3(0, 0, 0), ePoint3(1000, 0, 0), ePoint3(1000, 1000, 0), ePoint3(0, 1000, 0)};
        NaviCacheMesh square;
        square.name = "naviMeshFloor";
        square.tris = {{{0, 1, 2}, 0}, {{0, 2, 3}, 22}};
        m.meshes.push_back(square);
        m.finish();
        put("navi_cache", "square" + std::to_string(version) + ".naviworld", m.bytes());
    }
}
// A short match between a server and a client on the loopback pair, over
// three actors like the packet target's: its join block, its packets both
// ways (behind the target's selector byte), a net data block, and the demo
// its client recorded.
void netSeeds()
{
    static unsigned char shared[2][8] = {};
    eRef<Script> script = new Script();
    script->name = "Fuzz";
    for (int i = 0; i < 2; ++i)
    {
        State* s = new State();
        s->name = i ? "b" : "a";
        script->registerState(s);
        script->addChild(s);
    }
    std::vector<eRef<Actor>> actors;
    for (int i = 0; i < 3; ++i)
    {
        eRef<Actor> a = new Actor();
        a->setScript(script.get());
        a->activeStates[0] = script.get();
        a->activeStateCount = 1;
        Actor::theActors.add(a.get());
        actors.push_back(a);
    }
    eRef<eLevelDesc> level = new eLevelDesc();
    level->_name = "arena";
    theGame.currentList().add(level);
    const int keptPlayers = theMPGame.numPlayers;
    theMPGame.numPlayers = 2;
    const std::string keptSaves = saveGetRoot();
    saveSetRoot((g_out + "/.net-saves").c_str());
    {
        eNetLoopback link;
        eNetLoopback::End* serverEnd = nullptr;
        eNetLoopback::End* clientEnd = nullptr;
        eNetMgr server, client;
        server.driverFactory = [&] { return serverEnd = link.makeServerEnd(); };
        client.driverFactory = [&] {
            clientEnd = link.makeClientEnd();
            clientEnd->onIdle = [&] { server.handleConnections(); };
            return clientEnd;
        };
        client._recordDemo = true;
        server.setHostName("");
        client.setHostName("seed");
        server.start(false);
        std::strcpy(server._hostInfo.game.levelName, "arena");
        unsigned char block[E_JOIN_PKT_SIZE];
        server._hostInfo.slot = 1;
        server._hostInfo.write(block);
        put("net_join", "join", block, sizeof block);
        client.start(false);
        // A multiplayer power-up manager's blocks follow, as in the target.
        eRef<ePowerUpManagerMP> powerUps[2] = {new ePowerUpManagerMP(), new ePowerUpManagerMP()};
        static eNetMgr* attachTo = nullptr;
        const auto keptAttach = ePowerUpManagerMP::_NetHooks.attachPublicNetData;
        ePowerUpManagerMP::_NetHooks.attachPublicNetData = [](eNetDataMutator* m, void* buffer, int size) {
            attachTo->attachPublicNetData(m, buffer, size);
        };
        for (eNetMgr* m : {&server, &client})
        {
            m->attachPublicNetData(nullptr, shared[0], 2);
            m->attachPublicNetData(nullptr, shared[1], 8);
            attachTo = m;
            powerUps[m == &server ? 0 : 1]->attachNetBlocks();
            m->postBegin();
            m->restart();
        }
        client.clientSay("/n seed");
        server.sayToClients("/l arena?tl=5");
        for (int f = 0; f < 12; ++f)
        {
            actors[f % 3]->localSRP.position.x = float(f);
            shared[0][0] = (unsigned char)f;
            server.preUpdate(1.0f / 30.0f);
            server.postUpdate(1.0f / 30.0f);
            if (f == 4 && clientEnd && !clientEnd->inbox.empty())
            {
                std::vector<unsigned char> b(1, 1);
                b.insert(b.end(), clientEnd->inbox.back().bytes.begin(), clientEnd->inbox.back().bytes.end());
                put("net_packets", "frame", b);
            }
            client.preUpdate(1.0f / 30.0f);
            client.postUpdate(1.0f / 30.0f);
            if (f == 3 && serverEnd && !serverEnd->inbox.empty())
            {
                std::vector<unsigned char> b(1, 0);
                b.insert(b.end(), serverEnd->inbox.back().bytes.begin(), serverEnd->inbox.back().bytes.end());
                put("net_packets", "client", b);
            }
        }
        const unsigned char data[] = {2, 2, 0, 7, 9, 1, 1, 2, 3, 4, 5, 6, 7, 8};
        put("net_packets", "netdata", data, sizeof data);
        // The power-up manager's frags (-2), reserved block and counts, as
        // the server sends them; and its replication byte.
        powerUps[0]->setNumFrags(-2);
        powerUps[0]->resetWeapons();
        unsigned char table[E_MAX_NET_DATA_SIZE] = {};
        server.collectNetData(table);
        std::vector<unsigned char> counts = {2, 3, 2, table[10], table[11], 3, 0, 0, 0, 0, 4};
        counts.insert(counts.end(), table + 16, table + 36);
        put("net_packets", "powerup_netdata", counts);
        unsigned char rpl[2] = {3, 0};
        powerUps[1]->packBytes(rpl + 1);
        put("net_packets", "powerup_rpl", rpl, sizeof rpl);
        ePowerUpManagerMP::_NetHooks.attachPublicNetData = keptAttach;
        client.stop();
        server.stop();
    }
    std::ifstream demo(netDemoPath(), std::ios::binary);
    put("net_demo", "demo", std::vector<unsigned char>(std::istreambuf_iterator<char>(demo), {}));
    saveSetRoot(keptSaves.c_str());
    for (eRef<Actor>& a : actors)
        Actor::theActors.cutByIndex(Actor::theActors.find(a.get()));
    theGame.currentList().cutByIndex(theGame.currentList().count - 1);
    theMPGame.numPlayers = keptPlayers;
}


// A network level change: the text blocks a server's and a client's
// reliable channel queue (the manager's own writer) for level commands of
// the list, by another name, with settings, outside the list, and among
// other commands.
void levelChangeSeeds()
{
    eNetMgr m;
    const char* const blocks[][3] = {{"/l yard", nullptr, nullptr},
                                     {"/l gp_t1?tl=5&fl=3&gt=1&wt=2", nullptr, nullptr},
                                     {"/l zzz_no_such_level", nullptr, nullptr},
                                     {"/n Rider", "/l jumping", "/startMatch"}};
    int k = 0;
    for (const auto& b : blocks)
    {
        m._sv.reset();
        for (const char* text : b)
            if (text)
                m._sv.say(text);
        std::vector<unsigned char> block(1, (unsigned char)m._sv.queuedTextLen);
        block.insert(block.end(), m._sv.queuedText, m._sv.queuedText + m._sv.queuedTextLen);
        put("net_level_change", "block" + std::to_string(k++), block);
    }
}

// The UDP driver's datagrams as its own two ends write them: a client's
// hello, data, alive and bye caught on a socket standing in for its server,
// and a server's welcome, data, alive and bye caught on a socket standing in
// for a client; each behind the target's control byte and length.
void udpDatagramSeeds()
{
    auto chunk = [](std::vector<unsigned char>& out, int control, const std::vector<unsigned char>& d) {
        out.push_back((unsigned char)control);
        out.push_back((unsigned char)(d.size() >> 8));
        out.push_back((unsigned char)d.size());
        out.insert(out.end(), d.begin(), d.end());
    };
    auto caught = [](int socket, udpAddress* from = nullptr) {
        std::vector<unsigned char> got(16384 + 16);
        udpAddress f;
        for (int tries = 0; tries < 5000; ++tries)
        {
            const int n = udpRecv(socket, f, got.data(), int(got.size()));
            if (n > 0)
            {
                got.resize(size_t(n));
                if (from)
                    *from = f;
                return got;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::vector<unsigned char>();
    };
    const unsigned char payload[] = {0, 0, 0, 3, 4, 0, 0, 0, 'f', 'u', 'z', 'z'};

    // The client's side: it joins a socket of ours.
    std::vector<unsigned char> hello, clientData, clientAlive, clientBye;
    {
        const int standIn = udpOpenServer(0);
        const int port = udpLocalPort(standIn);
        std::unique_ptr<eNetDrv> client(createUdpNetDrv(port));
        std::thread joining([&] { client->startClient(("127.0.0.1:" + std::to_string(port)).c_str(), false); });
        udpAddress clientAt;
        hello = caught(standIn, &clientAt);
        // The welcome is the server's to write: its end writes one below;
        // this one only lets the join end.
        const unsigned char welcome[13] = {'e', 'N', 'd', '1', 1, 0, 0, 0, 0, 0, 0, 0, 0};
        udpSend(standIn, clientAt, welcome, sizeof welcome);
        joining.join();
        while (caught(standIn).size() == hello.size())
        {
        } // further hellos sent while the welcome travelled
        struct Quiet : eNetConnectNotify
        {
            int connection(int, const char*) override { return 1; }
            void disconnection(int) override {}
        } quiet;
        client->send(1, 7, payload, sizeof payload);
        clientData = caught(standIn);
        client->notifyConnect(&quiet);
        clientAlive = caught(standIn);
        client->disconnect();
        clientBye = caught(standIn);
        udpClose(standIn);
    }
    // The server's side: a socket of ours says the client's hello.
    std::vector<unsigned char> welcome, serverData, serverAlive, serverBye;
    if (!hello.empty())
    {
        const int s = udpOpenServer(0);
        const int port = udpLocalPort(s);
        udpClose(s);
        std::unique_ptr<eNetDrv> server(createUdpNetDrv(port));
        server->startServer();
        udpAddress at;
        udpResolve(("127.0.0.1:" + std::to_string(port)).c_str(), port, at);
        const int standIn = udpOpenClient(at);
        udpSend(standIn, at, hello.data(), int(hello.size()));
        struct Note : eNetConnectNotify
        {
            int id = 0;
            int connection(int netID, const char*) override
            {
                id = netID;
                return 1;
            }
            void disconnection(int) override {}
        } note;
        for (int tries = 0; tries < 5000 && !note.id; ++tries)
        {
            server->notifyConnect(&note);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        welcome = caught(standIn);
        serverAlive = caught(standIn);
        server->send(note.id, -1, payload, sizeof payload);
        serverData = caught(standIn);
        server->disconnect();
        serverBye = caught(standIn);
        udpClose(standIn);
    }
    if (hello.empty() || welcome.empty())
    {
        std::fprintf(stderr, "fuzz_seeds: no UDP datagrams on 127.0.0.1\n");
        std::exit(1);
    }
    std::vector<unsigned char> join, talk, leave, stranger;
    chunk(join, 0, hello);
    chunk(join, 0, clientData);
    chunk(join, 1, clientData); // from an address that never said hello
    put("udp_datagram", "server_join", join);
    chunk(talk, 0x80, serverData);
    chunk(talk, 0x80, serverAlive);
    chunk(talk, 0x81, serverData); // not from its server
    put("udp_datagram", "client_data", talk);
    chunk(leave, 0, hello);
    chunk(leave, 0, clientAlive);
    chunk(leave, 0, clientBye);
    chunk(leave, 0x80, welcome);
    chunk(leave, 0x80, serverBye);
    put("udp_datagram", "byes", leave);
}

// The readers of code, text and geometry that have no file format of their
// own: bytecode in the fuzz targets' frame form (two bytes choose argument
// and local cells), editable values, script sources, image lists, a font,
// replicated calls and indexes, a photo and a floor to navigate.
std::vector<unsigned char> framed(int args, int locals, const ScriptAsm& code)
{
    std::vector<unsigned char> b = {(unsigned char)args, (unsigned char)locals};
    b.insert(b.end(), code.b.begin(), code.b.end());
    return b;
}

void codeSeeds()
{
    ScriptAsm sum;
    sum.pushI(3).pushI(4).op(E_OP_IADD).pushF(1.5f).op(E_OP_FADD).op(E_OP_POP).op(E_OP_END);
    ScriptAsm loop;
    loop.pushI(0).op(E_OP_STORE).x(16);
    loop.pushI(0).op(E_OP_STORE).x(17);
    const size_t top = loop.here();
    loop.op(E_OP_LOAD).x(17).pushI(10).op(E_OP_ILT);
    const size_t exit = loop.forward(E_OP_BF);
    loop.op(E_OP_LOAD).x(16).op(E_OP_LOAD).x(17).op(E_OP_IADD).op(E_OP_STORE).x(16);
    loop.op(E_OP_LOAD).x(17).op(E_OP_PUSH_I1).op(E_OP_IADD).op(E_OP_STORE).x(17);
    loop.back(top);
    loop.land(exit);
    loop.op(E_OP_END);
    ScriptAsm field;
    field.pushF(2.0f).pushF(0.5f).op(E_OP_FDIV).toField(0).pushI(7).op(E_OP_I2F).toField(1).op(E_OP_END);
    for (const char* target : {"bytecode", "translated_code"})
    {
        put(target, "arithmetic", framed(0, 0, sum));
        put(target, "loop", framed(0, 6, loop));
        put(target, "fields", framed(2, 1, field));
    }

    put("editables", "every_kind", std::string("i=3&s=-2&b=7&f=1.5&t=\"a text\"&flag=true&kept=4"));
    put("editables", "bare_values", std::string("f=2e3&i=0x10&t=word"));

    // The attack sphere's contact: a code, the value's kind, a point.
    for (int kind = 0; kind < 4; ++kind)
    {
        std::vector<unsigned char> b(17, 0);
        const int32_t code = kind == 1 ? 130 : 5;
        std::memcpy(b.data(), &code, 4);
        b[4] = (unsigned char)kind;
        const float xyz[3] = {1.0f, -2.0f, 0.5f};
        std::memcpy(b.data() + 5, xyz, sizeof xyz);
        put("attack_sphere_dispatch", "kind" + std::to_string(kind), b);
    }
    // The thrower index steps: an actor, a 16-bit index; a hiding egg.
    put("thrower_index", "steps", std::vector<unsigned char>{0, 1, 0, 4, 0, 0, 0x81, 0, 0, 6, 2, 0, 1, 0xFF, 0xFF});

    put("ifl", "frames.ifl", std::string("a.tga\na.tga 3 # repeated\n\n; a comment\n"));
}

void textSeeds(const std::string& source)
{
    for (const char* name : {"Keeper.def", "FrontEnd.def", "Bell.def"})
    {
        std::ifstream in(source + "/demo/media/scripts/demo/" + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty())
        {
            std::fprintf(stderr, "fuzz_seeds: cannot read the demo script %s\n", name);
            std::exit(1);
        }
        put("script", name, text);
    }
    put("script", "macros.def", std::string("#define TWICE(x) ((x) + (x))\nactor A {\n  int n\n  default state S {\n"
                                            "    enter { n = TWICE(2) }\n  }\n}\n"));

    // The font with a text of its own after it.
    std::vector<unsigned char> font = writeTestFont();
    const std::u16string text = u"Hello, world' \uE000";
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
    font.insert(font.end(), t, t + text.size() * 2);
    put("font", "font_and_text.ar", font);
}

void pictureAndFloorSeeds()
{
    eRef<eBitmap> photo = new eBitmap(eSaveGame::PHOTO_WIDTH, eSaveGame::PHOTO_HEIGHT, eBitmap::RGBA8);
    for (int y = 0; y < photo->getHeight(); ++y)
        for (int x = 0; x < photo->getWidth(); ++x)
            photo->setPixel(x, y, eColor4ub{(unsigned char)x, (unsigned char)y, (unsigned char)(x ^ y), 255});
    photo->convertTo(eBitmap::DXT1);
    put("photo_slot", "gradient", photo->getImage(), eSaveGame::PHOTO_SIZE);

    // An 8 x 8 floor of cells, two triangles each (three 16-bit corners
    // and a surface byte), and a low wall across it.
    std::vector<unsigned char> floor;
    auto corner = [&](int x, int y, int z) {
        for (int v : {x, y, z})
        {
            const int16_t c = int16_t(v);
            const unsigned char* b = reinterpret_cast<const unsigned char*>(&c);
            floor.insert(floor.end(), b, b + 2);
        }
    };
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
        {
            const int x = i * 40 - 160, y = j * 40 - 160;
            corner(x, y, 0), corner(x + 40, y, 0), corner(x + 40, y + 40, 0);
            floor.push_back(0);
            corner(x, y, 0), corner(x + 40, y + 40, 0), corner(x, y + 40, 0);
            floor.push_back(0);
        }
    put("navi_gen", "floor", floor);
    corner(-160, 0, 0), corner(160, 0, 0), corner(160, 0, 12);
    floor.push_back(1);
    put("navi_gen", "floor_and_wall", floor);
}

// Whole records of the plant scatter of GrassRecordRig.h, without the
// checksum the target appends: grasses and flowers placed on its frame,
// written by the gadget's own writer, then the record of their replay
// (whose group bounds are those of groups holding the plants).
void grassRecordSeeds()
{
    GrassRecordRig rig;
    eGrassScatter& s = *rig.scatter;
    s.createMultiTransforms(true, s.numGrasses);
    s.createMultiTransforms(false, s.numFlowers);
    eRef<eBitmap> texture = new eBitmap(32, 32, eBitmap::RGBX8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            texture->setPixel(x, y, eColor4ub{(unsigned char)(x * 8), (unsigned char)(y * 8), 90, 255});
    s.colorTexture = new eTexture(texture);
    for (int i = 0; i < 12; ++i)
    {
        eGrassScatter::Placement q;
        q.cls = i < 8 ? 0 : 1;
        q.x = ePoint3(1.0f, 0.0f, 0.0f);
        q.y = ePoint3(0.0f, 1.0f, 0.0f);
        q.at = ePoint3(-180.0f + 30.0f * float(i), 150.0f - 20.0f * float(i), 0.0f);
        q.scale = 0.8f + 0.05f * float(i);
        s.placements.push_back(q);
        ++s.classes[q.cls].count;
    }
    s.placedGrasses = 8;
    const unsigned long long key = 0x5EED5CA77E4ULL;
    std::vector<unsigned char> first = s.makeRecord(key);
    rig.clear();
    if (first.size() < 8 || !s.replayRecord(first.data(), first.size(), key))
    {
        std::fprintf(stderr, "fuzz_seeds: the plant scatter's record does not replay\n");
        std::exit(1);
    }
    s.finishGroups();
    std::vector<unsigned char> replayed = s.makeRecord(key);
    rig.clear();
    if (replayed.size() < 8)
    {
        std::fprintf(stderr, "fuzz_seeds: the replayed plant scatter writes no record\n");
        std::exit(1);
    }
    // Without their checksums, which the target appends.
    put("grass_record", "placed", first.data(), first.size() - 8);
    put("grass_record", "replayed", replayed.data(), replayed.size() - 8);
}
} // namespace

int main(int argc, char** argv)
{
    registerEngineServices();
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: fuzz_seeds <output folder> <source folder>\n");
        return 2;
    }
    g_out = argv[1];
    mkdir(g_out.c_str(), 0755);
    archives();
    particleRecords();
    cameraRecords();
    routeRecords();
    samples();
    musicStreams();
    rtcFiles();
    meshes();
    bitmapRecords();
    images();
    streams();
    texts(argv[2]);
    layouts();
    saves();
    banks();
    naviCaches();
    netSeeds();
    levelChangeSeeds();
    udpDatagramSeeds();
    codeSeeds();
    textSeeds(argv[2]);
    pictureAndFloorSeeds();
    grassRecordSeeds();
    return 0;
}
