/*
 * Builds an actor's floating bar and keeps it up to date. begin picks the node to follow and makes
 * the billboard, its face and the quads; restart then hangs that branch under the node, so begin
 * has to run first. After that update sets the opacity from the camera's distance, while setValue,
 * show and hide act on the objects begin made. Those references stay null when begin has not run
 * or a file name is empty, so each use tests them.
 */
#include "engine/ui/ActorHP.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Observer.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"
#include "engine/ui/UIGauges.h"

#include <algorithm>
#include <cstddef>

E_TYPE_IMPL(eActorHP, Gadget, 0x7BBC076C, TYPE_CLASS, eActorHP::handler, nullptr, 0)

namespace
{
const char* const kBarDefault = "AuraEnergy\\pasek-aura.tga";
const char* const kFrameDefault = "AuraEnergy\\powerbarramka.tga";
const char* const kTextureFolder = "menu\\UserInterface\\";
const float kHalfSqrt2 = 0.70710678f; // sine and cosine of 45 degrees
} // namespace

eActorHP::eActorHP()
    : offset(0.0f, 0.0f, 180.0f), sizeBar(128.0f, 16.0f), offsetFrame(0.0f, 0.0f, 0.0f), fovNear(1000.0f),
      fovFar(3000.0f), target(nullptr)
{
}

eActorHP::~eActorHP() = default;

#define HP_OFFSET(member) int(offsetof(eActorHP, member))

int eActorHP::handler(eObject* self, eMsg* msg)
{
    // The type test guards the cast below: a message's name alone does not prove that it is an
    // eEnumMsg.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &eActorHP::_TypeInfo;
        // No member stands behind "bone"; begin asks the state for it by name.
        e->enumAutoSProp3("bone", Property::OFFSET_QUERIED, "");
        // The constructor leaves both file names empty, so their defaults come only from here. The
        // numeric defaults below repeat the constructor's and have to change together with them.
        e->enumAutoSProp3("filenameBar", HP_OFFSET(filenameBar), kBarDefault);
        e->enumAutoSProp3("filenameFrame", HP_OFFSET(filenameFrame), kFrameDefault);
        e->enumAutoFProp3("offset.x", HP_OFFSET(offset.x), 0.0f);
        e->enumAutoFProp3("offset.y", HP_OFFSET(offset.y), 0.0f);
        e->enumAutoFProp3("offset.z", HP_OFFSET(offset.z), 180.0f);
        e->enumAutoFProp3("offsetFrame.x", HP_OFFSET(offsetFrame.x), 0.0f);
        e->enumAutoFProp3("offsetFrame.y", HP_OFFSET(offsetFrame.y), 0.0f);
        e->enumAutoFProp3("offsetFrame.z", HP_OFFSET(offsetFrame.z), 0.0f);
        e->enumAutoFProp3("sizeBar.x", HP_OFFSET(sizeBar.x), 128.0f);
        e->enumAutoFProp3("sizeBar.y", HP_OFFSET(sizeBar.y), 16.0f);
        e->enumAutoFProp3("fovNear", HP_OFFSET(fovNear), 1000.0f);
        e->enumAutoFProp3("fovFar", HP_OFFSET(fovFar), 3000.0f);
        enumMethod<&eActorHP::setValue>(e, "setValue", c);
        enumMethod<&eActorHP::show>(e, "show", c);
        enumMethod<&eActorHP::hide>(e, "hide", c);
    }
    return eObject::handler(self, msg);
}

// face must exist before a non-empty name is passed; an empty name returns before face or either
// reference is touched.
void eActorHP::buildQuad(const eString& file, const char* meshName, bool frozen, eRef<eTexturedBarModifier>& modifier,
                         eRef<eTriMesh>& mesh)
{
    if (file.isEmpty())
        return;
    eRef<eMaterial> material =
        createMaterial((eString(kTextureFolder) + file).c_str(), eMaterial::TM_BLEND, eTexture::REPEAT, false);
    modifier = new eTexturedBarModifier();
    modifier->width = sizeBar.x;
    modifier->height = sizeBar.y;
    modifier->dirty = true;
    modifier->frozen = frozen;
    // The modifier writes its quad across x and y; the face stands it up.
    modifier->offset = ePoint3(0.0f, 0.0f, 0.0f);
    // Both quads start full; only the bar's value is changed later, by setValue.
    modifier->value = 100.0f;
    eRef<eGeoSet> g = modifier->createGeoSet();
    mesh = createMesh(material.get(), meshName, g.get());
    mesh->setModifier(modifier.get());
    mesh->attachTo(face.get(), -1);
}

void eActorHP::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    const eString bone = state ? state->getStringProp(this, "bone", eString("")) : eString("");
    if (bone.isEmpty())
        target = a;
    else
    {
        target = static_cast<eTransform*>(findNodeByNameAndType(a, bone, &eTransform::_TypeInfo));
        // The quads are still built after this error, but with target null restart never attaches
        // them.
        if (!target)
            error("Transform '%s' not found.", bone.c_str());
    }
    // One file name is enough to need the billboard; with neither, both buildQuad calls below
    // return at once.
    if (!filenameBar.isEmpty() || !filenameFrame.isEmpty())
    {
        billboard = new eBillboard();
        billboard->setName(eString("eActorHP billboard - ") + a->getName());
        billboard->fullFacing = 1;
        // A billboard turns its x and z axes to the screen's x and y: the
        // quads hang under a face turned a quarter about x, so that their
        // height (y) stands up along z, centred at offset.
        face = new eTransform();
        face->setName(eString("eActorHP face"));
        face->setPos(offset);
        // A quaternion holds the sine and cosine of half the angle, so the 45 degree values make a
        // 90 degree turn.
        face->setRot(eQuat(-kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2));
        face->attachTo(billboard.get(), -1);
    }
    buildQuad(filenameFrame, "frame mesh", true, frameModifier, frameMesh);
    buildQuad(filenameBar, "bar mesh", false, barModifier, barMesh);
    if (billboard)
        compileScene(billboard.get());
}

// Attaching waits until here because it needs the target and the branch that begin prepared.
void eActorHP::restart()
{
    if (barMesh && billboard && target)
        billboard->attachTo(target, -1);
}

// With fovNear 1000 and fovFar 3000, a distance of 500 gives 1, 1500 gives 1 - 1500/3000 = 0.5,
// and 3000 or more gives 0.
float eActorHP::fadeAlpha(float d, float fovNear, float fovFar)
{
    if (d < fovNear)
        return 1.0f;
    if (d < fovFar)
        return fovFar > 0.0f ? 1.0f - d / fovFar : 1.0f;
    return 0.0f;
}

void eActorHP::update(eAnimate*)
{
    if (!actor)
        return;
    // Without an application or an observer the distance stays 0, which means full opacity for any
    // positive fovNear. It is measured to the actor's position even when the bar hangs from a
    // bone.
    float d = 0.0f;
    if (eApplication::_Current)
        if (eObserver* o = eApplication::_Current->getObserver())
            d = (o->getPos() - actor->getPos()).length();
    const float alpha = fadeAlpha(d, fovNear, fovFar);
    if (barMesh)
        barMesh->setAlpha(alpha);
    if (frameMesh)
        frameMesh->setAlpha(alpha);
}

// A value of 130 is stored as 100. Before begin there is no modifier, so the value is dropped and
// the bar still starts at 100.
void eActorHP::setValue(float v)
{
    if (barModifier)
        barModifier->setValue(std::clamp(v, 0.0f, 100.0f));
}

void eActorHP::show()
{
    if (billboard)
        billboard->setEnable(true);
}

void eActorHP::hide()
{
    if (billboard)
        billboard->setEnable(false);
}
