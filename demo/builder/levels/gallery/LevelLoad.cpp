// The demo level's proxy-loaded prop and instanced grass.
//
// The lantern lives in objects/lantern as an archive of its own; the level
// holds only a proxy with its place and its file's name, and the game loads
// the lantern under the proxy. The grass is one small tuft drawn at 96
// instance transforms by an eMultiTransform (no wind, so that frames repeat).
#include "shared/Shapes.h"
#include "shared/DiscWriter.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Matrix.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>

namespace {

// The lantern: a dark post with a warm lamp on top, in a file of its own.
void writeLantern(eDiscWriter& disc)
{
    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    eGroup* lantern = new eGroup(eString("lantern"), root);
    eRecordedMesh* post = new eRecordedMesh("post", lantern, plain(0.3f, 0.25f, 0.2f));
    post->setGeoSet(colourBox(0.12f, 0.12f, 0.0f, 2.2f, eRGBAColor{70, 60, 50, 255}));
    eRecordedMesh* lamp = new eRecordedMesh("lamp", lantern, plain(1.0f, 0.8f, 0.3f));
    lamp->setGeoSet(colourBox(0.35f, 0.35f, 2.2f, 0.6f, eRGBAColor{250, 200, 80, 255}));
    // A prop file stands alone: no collision boxes of the level's scene.
    post->setALBox(nullptr);
    lamp->setALBox(nullptr);

    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* top = root.get();
    ar.serializeObject(top);
    ar.saveClose();
    // The file name the game asks for (the engine's own rule), on the
    // disc's lower-case, slash-separated form.
    std::string name = theGlobalSettings.getOutputARName("objects\\lantern").c_str();
    for (char& c : name)
        c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
    disc.write(name, ar.data(), ar.length());

    disc.copy("objects/geoproxy_degradation.txt");
}

// One tuft: three crossed blades, green from the root to the tip.
eGeoSet* tuft()
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(9);
    eIndexArray* idx = new eIndexArray(9);
    for (int b = 0; b < 3; ++b)
    {
        const float a = 2.0944f * float(b);
        const ePoint3 side(std::cos(a) * 0.5f, std::sin(a) * 0.5f, 0.0f);
        const ePoint3 tip(std::cos(a + 1.0f) * 0.4f, std::sin(a + 1.0f) * 0.4f, 2.4f);
        const ePoint3 pts[3] = {side * -1.0f, side, tip};
        for (int k = 0; k < 3; ++k)
        {
            g->pointArray->items[3 * b + k] = pts[k];
            g->normalArray->items[3 * b + k] = ePoint3(0.0f, 0.0f, 1.0f);
            g->colorArray->items[3 * b + k] =
                k < 2 ? eRGBAColor{40, 95, 25, 255} : eRGBAColor{150, 200, 70, 255};
            idx->items[3 * b + k] = (unsigned short)(3 * b + k);
        }
    }
    g->indexArray = idx;
    return g;
}

// The patch: 12 x 8 tufts in front of the boxes, a quarter of their
// instance size (instance positions are kept in steps of two units).
void addGrass(eGroup* parent)
{
    eTransform* place = new eTransform(eString("grassPatch"), parent);
    place->setPos(ePoint3(-6.5f, -6.5f, 0.0f));
    place->setScl(0.25f);
    eMultiTransform* grass = new eMultiTransform();
    grass->setName("grass");
    place->attachChild(grass, -1);
    eRecordedMesh* blade = new eRecordedMesh("tuft", grass, plain(0.45f, 0.7f, 0.3f));
    blade->setGeoSet(tuft());

    const int nx = 12, ny = 8;
    grass->setMatrixCount(nx * ny);
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
        {
            const int i = y * nx + x;
            const float turn = 0.7f * float(i % 5);
            const float size = 0.8f + 0.1f * float((i * 7) % 5);
            eMatrix4 m = eMatrix4::identityMatrix;
            m.m[0] = std::cos(turn) * size, m.m[1] = std::sin(turn) * size;
            m.m[4] = -std::sin(turn) * size, m.m[5] = std::cos(turn) * size;
            m.m[10] = size;
            m.m[12] = float(2 * x + ((y & 1) ? 1 : 0)) * 2.0f;
            m.m[13] = float(2 * y) * 2.0f;
            grass->setMatrix(i, m);
        }
    grass->setElasticity(0.0f);
    grass->setDegradationDist(300.0f, 100.0f);
    // The texture-generation planes also give the patch's extent.
    grass->setTexGen(ePoint4(0.0f, 0.0f, 0.0f, 1.0f), ePoint4(48.0f, 0.0f, 0.0f, 0.0f),
                     ePoint4(0.0f, 32.0f, 0.0f, 0.0f));
    grass->preProcess();
}

} // namespace

void addDemoLevelLoad(eGroup* parent, eDiscWriter& disc)
{
    writeLantern(disc);
    eProxy* proxy = new eProxy();
    proxy->setName("lanternProxy");
    proxy->setTargetName("lantern");
    proxy->setCategory(eProxy::CAT_GEOPROXY);
    proxy->setPos(ePoint3(6.0f, -5.0f, 0.0f));
    parent->attachChild(proxy, -1);
    addGrass(parent);
}
