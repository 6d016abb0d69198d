#include "levels/Talk.h"
#include "levels/QuizDemo.h"
#include "shared/DiscWriter.h"
#include "shared/Speech.h"

#include "shared/Shapes.h"
#include "assets/Layouts.h"
#include "shared/SceneParts.h"

#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/gcadpcm.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

const char* const kTalkLevel = "talk";

namespace
{
// The voiced lines: tag, English, German. The texts are also in the
// language tables with their audio flag.
struct Line
{
    const char* tag;
    const char* en;
    const char* de;
};
const Line kLines[] = {
    {"301", "Good morning! Is the grey ready?", "Guten Morgen! Ist der Schimmel bereit?"},
    {"302", "Nearly. She wants her saddle.", "Fast. Er will seinen Sattel."},
    {"303", "Then fetch it, and meet me at the gate.", "Dann hol ihn, und komm zum Tor."},
    // The hint's text names the key of the device in use; its voice cannot.
    {"304", "This button skips a line.", "Dieser Knopf überspringt eine Zeile."},
};

void writeVoices(eDiscWriter& disc)
{
    for (const Line& line : kLines)
        for (int lang = 0; lang < 2; ++lang)
        {
            int rate = 0;
            const std::vector<short> pcm = speakLine(lang == 0 ? "en" : "de", lang == 0 ? line.en : line.de, rate);
            std::vector<int16_t> samples(pcm.begin(), pcm.end());
            const std::vector<unsigned short> envelope = speechEnvelope(pcm, rate);
            const std::vector<unsigned char> bytes = writeDspFile(samples.data(), int(samples.size()), rate, false,
                                                                  envelope.data(), unsigned(envelope.size()));
            char name[64];
            std::snprintf(name, sizeof name, "voices_%s/%04d.dsp", lang == 0 ? "en" : "de", std::atoi(line.tag));
            disc.write(name, bytes.data(), bytes.size());
        }
}

// The hint panel's pictures: a head on a blue field, the panel's ends and
// its centre in a dark slate, under the white letters, with a golden rim.
void writeHintPictures(eDiscWriter& disc)
{
    const eColor4ub rim{200, 170, 90, 255}, slate{35, 45, 70, 225}, clear{0, 0, 0, 0};
    auto panel = [&](const char* name, int w, int h, int side) {
        eRef<eBitmap> b = new eBitmap(w, h, eBitmap::RGBA8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // side -1: the left end; +1: the right end; 0: the centre.
                const int fromEnd = side < 0 ? x : (side > 0 ? w - 1 - x : w);
                const bool edge = y < 4 || y >= h - 4 || fromEnd < 4;
                // The ends' outer corners are cut off.
                const int dy = y < h / 2 ? h / 2 - 1 - y : y - h / 2;
                const bool outside = side != 0 && fromEnd + (h / 2 - dy) < 12;
                b->setPixel(x, y, outside ? clear : (edge ? rim : slate));
            }
        b->setName(name);
        writeLayoutPicture(disc, b.get());
    };
    panel("menu/userinterface/hint/left.tga", 32, 128, -1);
    panel("menu/userinterface/hint/right.tga", 32, 128, 1);
    panel("menu/userinterface/hint/center.tga", 128, 128, 0);

    eRef<eBitmap> head = new eBitmap(128, 128, eBitmap::RGBA8);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const int dx = x - 64, dy = y - 64;
            const int r2 = dx * dx + dy * dy;
            eColor4ub c{60, 110, 190, 255};
            if (r2 < 44 * 44)
                c = eColor4ub{230, 190, 150, 255}; // the face
            if ((dx + 16) * (dx + 16) + (dy + 10) * (dy + 10) < 36 || (dx - 16) * (dx - 16) + (dy + 10) * (dy + 10) < 36)
                c = eColor4ub{40, 30, 30, 255}; // the eyes
            if (dy > 14 && dy < 22 && dx > -16 && dx < 16)
                c = eColor4ub{150, 40, 40, 255}; // the mouth
            head->setPixel(x, y, c);
        }
    head->setName("menu/userinterface/hint/qorvelinhead.tga");
    writeLayoutPicture(disc, head.get());
}

// A puppet standing at `at`: a body, a head on a "head" transform and a jaw
// on a "jaw" transform under it, hinged at the back of the jaw so that it
// drops open; the actor of script loads onto it.
void placeSpeaker(eGroup* world, const char* name, const char* script, const ePoint3& at, eRGBAColor coat)
{
    eProxy* proxy = addObjectProxy(world, name, script, at);
    eRecordedMesh* body = new eRecordedMesh("body", proxy, plain(1.0f, 1.0f, 1.0f));
    body->setGeoSet(colourBox(50.0f, 35.0f, 0.0f, 160.0f, coat));
    body->setALBox(nullptr);
    eTransform* head = new eTransform(eString("head"), proxy);
    head->setPos(ePoint3(0.0f, 0.0f, 165.0f));
    eRecordedMesh* skull = new eRecordedMesh("skull", head, plain(1.0f, 1.0f, 1.0f));
    skull->setGeoSet(colourBox(35.0f, 35.0f, 25.0f, 55.0f, eRGBAColor{230, 190, 150, 255}));
    skull->setALBox(nullptr);
    eTransform* jaw = new eTransform(eString("jaw"), head);
    jaw->setPos(ePoint3(0.0f, 20.0f, 30.0f));
    eRecordedMesh* chin = new eRecordedMesh("chin", jaw, plain(1.0f, 1.0f, 1.0f));
    eGeoSet* g = colourBoxAt(ePoint3(0.0f, -42.0f, 0.0f), 30.0f, 30.0f, -25.0f, 25.0f, eRGBAColor{200, 80, 70, 255});
    chin->setGeoSet(g);
    chin->setALBox(nullptr);
}

eRef<eScene> makeTalk()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/talk.scene";
    scene->backgroundColor[0] = 0.45f;
    scene->backgroundColor[1] = 0.55f;
    scene->backgroundColor[2] = 0.45f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.4f, -0.6f, 0.7f), ePoint4(0.6f, 0.6f, 0.55f, 1.0f));
    eRecordedMesh* grass = new eRecordedMesh("grass", lit, plain(0.6f, 0.8f, 0.5f));
    grass->setGeoSet(colourBox(600.0f, 400.0f, -20.0f, 20.0f, eRGBAColor{90, 150, 70, 255}));
    grass->setALBox(nullptr);

    placeSpeaker(world, "talker", "scripts/demo/talker.def", ePoint3(-120.0f, 0.0f, 0.0f), eRGBAColor{60, 90, 200, 255});
    placeSpeaker(world, "listener", "scripts/demo/listener.def", ePoint3(120.0f, 0.0f, 0.0f),
                 eRGBAColor{200, 150, 40, 255});

    // The signposts that give the quiz's three pieces of information.
    placeSignpost(world, "sign1", ePoint3(-260.0f, 150.0f, 0.0f));
    placeSignpost(world, "sign2", ePoint3(260.0f, 150.0f, 0.0f));
    placeSignpost(world, "sign3", ePoint3(0.0f, 300.0f, 0.0f));

    addHeroStart(world, ePoint3(4000.0f, 4000.0f, 0.0f)); // out of sight: the puppets talk

    const ePoint3 target(0.0f, 0.0f, 150.0f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(0.0f, -900.0f, 80.0f), target);
    return scene;
}
} // namespace

std::vector<unsigned short> speechEnvelope(const std::vector<short>& pcm, int rate)
{
    std::vector<unsigned short> out;
    const size_t window = size_t(rate > 60 ? rate / 60 : 1);
    for (size_t at = 0; at < pcm.size(); at += window)
    {
        int peak = 0;
        for (size_t i = at; i < at + window && i < pcm.size(); ++i)
        {
            const int v = pcm[i] < 0 ? -int(pcm[i]) : int(pcm[i]);
            peak = v > peak ? v : peak;
        }
        out.push_back((unsigned short)peak);
    }
    return out;
}

void buildTalkLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeTalk, "levels\\talk");
    writeVoices(disc);
    writeHintPictures(disc);

    disc.copy("characters/horseriding/talkhero.def");
    disc.copy("levels/talk/misc.ini");
}
