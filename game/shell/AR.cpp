/*
 * Applies diagnostic switches to a scene at three stages: after loading, before compiling and
 * after compiling. parseOption turns the switches on, and each stage reads its own, so options
 * have to be parsed before the stage they affect. The first stage changes the background, adds
 * test geometry or dumps the scene; the second sets ambient light and may add a light that follows
 * the observer. The last one walks the compiled scene, collects its distinct bitmaps and writes
 * each as a TGA file under the save root.
 */
#include "game/shell/AR.h"

#include "engine/app/MiscINI.h"
#include "engine/core/Log.h"
#include "game/shell/GameApplication.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Light.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/egeo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

eAR::Hooks eAR::_Hooks;

// Returns true for a known option, even "-fluffy", which has no field and changes nothing. Names
// must match whole, so "-dn" does not also set "-d", and no option turns a switch off again.
bool eAR::parseOption(const eString& option)
{
    struct Flag
    {
        const char* name;
        bool eAR::*field;
    };
    static const Flag flags[] = {
        {"-plane", &eAR::_plane},      {"-savetex", &eAR::_saveTextures}, {"-tri", &eAR::_tri},
        {"-bgg", &eAR::_bgGrey},       {"-bgb", &eAR::_bgBlack},          {"-d", &eAR::_dumpScene},
        {"-dn", &eAR::_keyU},          {"-esl", &eAR::_eyeSpaceLight},    {"-ga0", &eAR::_ambientBlack},
        {"-ga1", &eAR::_ambientGrey},  {"-fluffy", nullptr},
    };
    for (const Flag& f : flags)
        if (option == f.name)
        {
            if (f.field)
                this->*f.field = true;
            return true;
        }
    return false;
}

namespace
{
eScene* sceneOf(eGameApplication* app)
{
    return app ? app->getScene() : nullptr;
}

// Falls back to the scene itself when "global_env" is absent or is not a group, so the test
// geometry always has a parent.
eGroup* globalEnvOrScene(eScene* scene)
{
    eNode* env = scene->getChild("global_env");
    if (env && env->instanceOf(&eGroup::_TypeInfo))
        return static_cast<eGroup*>(env);
    return scene;
}

eMaterial* checkerMaterial(eBitmap::BitmapFormat format)
{
    eCheckerboard* board = new eCheckerboard(32, 32, 4, 4, format, 0xFFFFFFFFu, 0xFF000000u);
    return new eMaterial(new eTexture(board));
}
} // namespace

void eAR::postLoadLevel(const char*)
{
    eScene* scene = sceneOf(_app);
    if (!scene)
        return;
    if (_bgGrey)
        scene->backgroundColor[0] = scene->backgroundColor[1] = scene->backgroundColor[2] = 0.5f;
    // Comes after grey, so black wins when both options are given.
    if (_bgBlack)
        scene->backgroundColor[0] = scene->backgroundColor[1] = scene->backgroundColor[2] = 0.0f;
    if (_plane)
    {
        eMaterial* m = checkerMaterial(eBitmap::PAL8_RGBX8);
        eMaterialState* ms = new eMaterialState();
        ms->setA3DEnabled(false);
        m->setMaterialState(ms);
        egeo::Plane* plane = new egeo::Plane("Plane01", nullptr, m, 1024.0f, 1024.0f, true, 1, AXIS_Z);
        plane->stripify();
        plane->attachTo(globalEnvOrScene(scene), -1);
    }
    if (_tri)
    {
        eMaterial* m = checkerMaterial(eBitmap::RGBX8);
        m->flags |= 1u;
        eRef<eTransform> t(new eTransform());
        egeo::Box* box = new egeo::Box("Tri01", t.get(), m,
                                       eBox3(ePoint3(-10000.0f, -1000.0f, -20000.0f), ePoint3(10000.0f, 10.0f, 20000.0f)));
        box->visMask = 0xFFFFFFFFu;
        // Lowers the box, whose own top is at y = 10, so that its top lies at y = -30 in the
        // transform's parent.
        t->setPos(ePoint3(0.0f, -40.0f, 0.0f));
        t->setName("Tri01Transform");
        convertOverallColorToPerVertexColor(box, ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
        t->attachTo(globalEnvOrScene(scene), -1);
    }
    if (_dumpScene)
    {
        if (_Hooks.dumpScene)
            _Hooks.dumpScene(scene, logStream());
        else
            scene->dump(logStream(), 0);
    }
    // Runs last, so the key press meets a scene that already has the other options applied. _app
    // cannot be null here, since sceneOf got a scene from it.
    if (_keyU)
        _app->onKey(0x55, 0, 0);
}

void eAR::preCompileScene()
{
    eScene* scene = sceneOf(_app);
    if (!scene)
        return;
    if (_ambientBlack)
        scene->globalAmbient = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    // Grey wins here if both ambient options are set, the reverse of the background colours.
    if (_ambientGrey)
        scene->globalAmbient = ePoint4(0.5f, 0.5f, 0.5f, 1.0f);
    if (theMiscINI.getBoolProp("useEyeSpaceLight", false) || _eyeSpaceLight)
        attachEyeSpaceLight();
}

void eAR::attachEyeSpaceLight()
{
    eScene* scene = sceneOf(_app);
    eNode* found = scene ? scene->getChild("global_env") : nullptr;
    if (!found || !found->instanceOf(&eEnvironment::_TypeInfo))
        return;
    eEnvironment* env = static_cast<eEnvironment*>(found);
    eRef<eDirectionalLight> light(new eDirectionalLight());
    light->setName("eyespace light");
    light->direction = ePoint3(0.0f, 0.2f, 1.0f);
    light->diffuse = ePoint4(0.5f, 0.5f, 0.5f, 1.0f);
    light->ambient = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    env->addLight(light.get());
    env->setEmissiveColor(0.5f);
    // Hanging the light on the observer makes its direction turn with the view. Without an
    // observer it stays in the environment's list only.
    if (eObserver* o = _app->getObserver())
        light->attachTo(o, -1);
}

void eAR::postCompileScene()
{
    if (!_saveTextures)
        return;
    if (eScene* scene = sceneOf(_app))
    {
        const eString folder = textureFolder();
        const int n = saveTextures(scene, folder.c_str());
        dprintf("saveTextures: %i file(s) in %s\n", n, folder.c_str());
    }
}

eString eAR::textureFolder()
{
    return eString(saveGetRoot()) + "/textures";
}

eString eAR::safeBaseName(const eString& name)
{
    // Only the last part of a path names the file.
    const char* s = name.c_str();
    for (const char* p = s; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            s = p + 1;
    std::string out;
    for (const char* p = s; *p; ++p)
    {
        const char c = *p;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-' || c == '.';
        out += keep ? c : '_';
    }
    // No hidden files, no "." or "..".
    size_t dots = 0;
    while (dots < out.size() && out[dots] == '.')
        ++dots;
    out.erase(0, dots);
    return eString(out.c_str());
}

// Flattening has to come before safeBaseName, which would otherwise cut the folders off:
// "env/sky.tga" becomes "env_sky_tga". A colon still cuts, so a drive prefix is lost. Different
// paths can end up equal, as "a/b" and "a_b" do; the serial added in saveTextures tells them
// apart.
eString eAR::textureFileName(const eString& name)
{
    // The bitmap's path stays in the name, its separators and dots as '_'.
    std::string flat(name.c_str());
    for (char& c : flat)
        if (c == '\\' || c == '/' || c == '.')
            c = '_';
    return safeBaseName(eString(flat.c_str()));
}

namespace
{
// Every distinct bitmap of the materials of the tree, in walking order: each
// material's maps, then its extra (normal) map. The walk also goes through
// the states of script actors, so that nodes their gadgets hold are reached.
class SaveBitmaps : public eTraverseAction2
{
public:
    int action(eNode* node) override
    {
        eTraverseAction2::action(node);
        if (node->instanceOf(&eGeometry::_TypeInfo))
            if (eMaterial* m = static_cast<eGeometry*>(node)->getMaterial())
            {
                for (int i = 0; i < m->getNumMaps(); ++i)
                    add(m->getMapBitmap(i));
                if (m->normalMap)
                    add(m->normalMap->getBitmap());
            }
        return CONTINUE;
    }

    // The set only detects repeats; the vector keeps the walking order, which the serials in the
    // file names depend on. Both hold plain pointers, so the scene must outlive the walk's
    // results.
    void add(eBitmap* b)
    {
        if (b && seen.insert(b).second)
            found.push_back(b);
    }

    std::vector<eBitmap*> found;
    std::set<eBitmap*> seen;
};

// Creates name inside the open folder: never an existing file, never
// through a link.
bool writeExclusive(int dir, const char* name, const std::vector<unsigned char>& bytes)
{
    // A second run into the same folder fails here for names already present, and the earlier
    // files stay unchanged.
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        warningf("saveTextures: cannot create %s: %s\n", name, std::strerror(errno));
        return false;
    }
    size_t at = 0;
    bool ok = true;
    // write may accept only part of the buffer, so the loop continues from the bytes already
    // taken.
    while (at < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
        {
            ok = false;
            break;
        }
        at += size_t(n);
    }
    // A delayed write error can surface only at close, so its result counts too.
    if (close(fd) != 0)
        ok = false;
    if (!ok)
    {
        warningf("saveTextures: cannot write %s\n", name);
        // Removes the partial file. O_EXCL ensured that this call created it, so no earlier file
        // is lost.
        unlinkat(dir, name, 0);
    }
    return ok;
}
} // namespace

int eAR::saveTextures(eScene* scene, const char* folder)
{
    if (!scene || !folder)
        return 0;
    // The result is ignored because the folder may already exist; any real failure shows at the
    // open below. Only the last path component is created, so the parent must be there.
    mkdir(folder, 0700);
    // Files are created relative to this descriptor, so they stay in the opened folder even if its
    // path is renamed meanwhile.
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
    {
        warningf("saveTextures: cannot open the folder %s: %s\n", folder, std::strerror(errno));
        return 0;
    }
    SaveBitmaps walk;
    scene->traverse(walk);
    int unnamed = 0, written = 0, serial = 0;
    for (eBitmap* b : walk.found)
    {
        eString base = textureFileName(b->getName());
        if (base.isEmpty())
            base.printf("noname_%i", ++unnamed);
        // A serial of the bitmap in this pass stands for its handle: the same
        // scene gives the same names on every run.
        eString file;
        // The serial advances even if encoding then yields nothing, so a skipped bitmap leaves a
        // gap instead of renaming those after it. An unnamed bitmap in second place, the first
        // without a name, becomes "noname_1_H002.tga".
        file.printf("%s_H%03i.tga", base.c_str(), ++serial);
        const std::vector<unsigned char> bytes = tgaEncode(b);
        if (bytes.empty())
            continue;
        if (writeExclusive(dir, file.c_str(), bytes))
            ++written;
    }
    close(dir);
    return written;
}
