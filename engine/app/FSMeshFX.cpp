/*
 * Loads a scene from an archive and reshapes it into a full-screen overlay, then lets messages
 * show or hide it. begin must run first, because it fills the scene and material that the rest
 * relies on. Showing hands this object's plain pointer to the frame glue, which holds one current
 * effect at a time, so end, restart and the destructor take it back. The scene is made current
 * only while begin runs; a guard then restores the earlier one.
 */
#include "engine/app/FSMeshFX.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Group.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/TriMesh.h"

#include <cstring>

E_TYPE_IMPL(eFSMeshFX, Gadget, 0x6122116, TYPE_CLASS, &eFSMeshFX::handler, nullptr, 0)

eFSMeshFX::Hooks eFSMeshFX::_Hooks;

namespace
{

// The extent of the effect's 2-D overlay.
const float kOverlayLeft = 0.0f, kOverlayRight = 480.0f, kOverlayBottom = 272.0f, kOverlayTop = 0.0f;
// The placeholder image: 8 x 8 texels of four bytes.
const int kPlaceholderSize = 8;

// Makes a scene current for a while and puts the one before back, also when
// a fatal error leaves early.
class CurrentSceneGuard
{
public:
    CurrentSceneGuard() : remembered(eScene::current()) {}
    ~CurrentSceneGuard() { eScene::currentScene = remembered; }
    // A copy would put the remembered scene back a second time, possibly after another scene had
    // been made current.
    CurrentSceneGuard(const CurrentSceneGuard&) = delete;
    CurrentSceneGuard& operator=(const CurrentSceneGuard&) = delete;

private:
    eScene* remembered;
};

} // namespace

// The material stays null until begin has found one in the loaded scene.
eFSMeshFX::eFSMeshFX() : material(nullptr), isClearAllowed(false) {}

eFSMeshFX::~eFSMeshFX()
{
    // The frame glue keeps a plain pointer, which would dangle after this. Another effect that has
    // since become current is left in place.
    if (gleGetCurrentFSMeshFX() == this)
        gleSetCurrentFSMeshFX(nullptr);
}

int eFSMeshFX::handler(eObject* self, eMsg* msg)
{
    // Enumeration works from field offsets and message names, so it is answered before self is
    // tested and needs no instance.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("name", E_OFFSETOF(eFSMeshFX, name), "");
            e->enumAutoBProp3("isClearAllowed", E_OFFSETOF(eFSMeshFX, isClearAllowed), false);
            e->enumMsg("showEffect", nullptr);
            e->enumMsg("hideEffect", nullptr);
        }
        return eObject::handler(self, msg);
    }
    if (self)
    {
        eFSMeshFX* fx = static_cast<eFSMeshFX*>(self);
        if (msg->equals("showEffect"))
        {
            fx->showEffect();
            return 1;
        }
        if (msg->equals("hideEffect"))
        {
            fx->hideEffect();
            return 1;
        }
    }
    return eObject::handler(self, msg);
}

void eFSMeshFX::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Declared before the load, so that every way out of this method, error or not, restores the
    // scene that was current.
    CurrentSceneGuard current;

    const eString arName = theGlobalSettings.getOutputARName(name);
    eRef<eRefCounter> loaded = theFactory.clone(arName, &loadArchive);
    // The factory returns a general counted object, so its type is checked before the cast below.
    if (!loaded || !loaded->instanceOf(&eScene::_TypeInfo))
        error("%s: not a scene.", arName.c_str());
    scene = static_cast<eScene*>(loaded.get());
    scene->setAsCurrent();

    eRef<eGroup> overlay(_Hooks.newOverlay
                             ? _Hooks.newOverlay(kOverlayLeft, kOverlayRight, kOverlayBottom, kOverlayTop)
                             : new eGroup());
    // The children move before the overlay is attached. In the other order the overlay would
    // itself be among the scene's children being moved.
    reattachChildren(overlay.get(), scene.get());
    scene->attachChild(overlay.get(), -1);

    eTriMesh* mesh = static_cast<eTriMesh*>(scene->findNode(&eTriMesh::_TypeInfo));
    if (!mesh)
        error("no eTriMesh found.");
    // A plain pointer into the scene: it relies on the scene reference, and on the mesh keeping
    // this material.
    material = mesh->getMaterial();
    if (!material)
        error("eTriMesh found, but has no material.");
    // The map count is tested before map 0 is asked for. A material without maps, an empty first
    // map and a texture without a bitmap all end in the same error.
    eTexture* texture = material->getNumMaps() > 0 ? material->getMap(0) : nullptr;
    eBitmap* bitmap = texture ? texture->getBitmap() : nullptr;
    if (!bitmap)
        error("no textures in material.");

    // The placeholder the platform effect would draw into. Its texels start
    // cleared, and it holds no mip levels, so nothing reads the old ones.
    const int bytes = kPlaceholderSize * kPlaceholderSize * 4;
    // 8 x 8 x 4 gives 256 bytes, which must agree with the dimensions and four-byte format set
    // below.
    unsigned char* image = eBitmap::allocBuffer(bytes);
    std::memset(image, 0, size_t(bytes));
    bitmap->setDimensions(kPlaceholderSize, kPlaceholderSize);
    bitmap->setFormat(eBitmap::RGBX8);
    bitmap->setImage(image);
    bitmap->setMipLevels(0, 0);
    material->upload();

    turnCollisionOff(scene.get(), false, true);
    beginScene(scene.get());
    compileScene(scene.get());
    makeMaterialsTwoSided(scene.get());

    eString actorName, path;
    if (Gadget::_Hooks.describeActor && getActor())
        Gadget::_Hooks.describeActor(getActor(), actorName, path);
    // An actor called Door with an effect named glow gives "eFSMeshFX: Door.glow".
    scene->setName(eString("eFSMeshFX: ") + actorName + "." + name);
}

void eFSMeshFX::end(Actor* a, State* s)
{
    gleSetCurrentFSMeshFX(nullptr);
    Gadget::end(a, s);
}

// Hides the current effect and restarts the scene with its present animate setting. Before begin
// there is no scene, hence the test.
void eFSMeshFX::restart()
{
    gleSetCurrentFSMeshFX(nullptr);
    if (scene)
        scene->restart(scene->getAnimate());
}

void eFSMeshFX::showEffect()
{
    gleSetCurrentFSMeshFX(this);
}

void eFSMeshFX::hideEffect()
{
    gleSetCurrentFSMeshFX(nullptr);
}
