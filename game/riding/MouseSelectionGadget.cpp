/*
 * Tests whether the mouse cursor lies on a sphere given in world space, and offers that test and
 * the selection state to scripts. begin settles the reference node, either the actor or a node
 * found by name. isSphereSelected hands a copy of the sphere to convertSphereInto2DScreenSpace,
 * which turns it into a screen circle, and then compares the cursor with that circle.
 */
#include "game/riding/MouseSelectionGadget.h"

#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "game/camera/Camera.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>

E_TYPE_IMPL(eMouseSelectionGadget, Gadget, 0x2D31630, TYPE_CLASS, eMouseSelectionGadget::handler, nullptr, 0)

eMouseSelectionGadget::eMouseSelectionGadget()
    : selected(false), extensionAfterSelected(1.0f), selectionMeshName("+selectionMesh"), reference(nullptr)
{
}

#define SELECTION_OFFSET(member) int(offsetof(eMouseSelectionGadget, member))

int eMouseSelectionGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &_TypeInfo;
        // These defaults match the constructor's and have to change together with them.
        e->enumAutoFProp3("extensionAfterSelected", SELECTION_OFFSET(extensionAfterSelected), 1.0f);
        e->enumAutoSProp3("selectionMeshName", SELECTION_OFFSET(selectionMeshName), "+selectionMesh");
        e->enumAutoSProp3("parentName", SELECTION_OFFSET(parentName), "");
        e->enumEvent("selected", nullptr);
        e->enumEvent("deselected", nullptr);
        enumMethod<&eMouseSelectionGadget::isSelected>(e, "isSelected", c);
        enumMethod<&eMouseSelectionGadget::isSphereSelected>(e, "isSphereSelected", c);
    }
    return eObject::handler(self, msg);
}

void eMouseSelectionGadget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    reference = a;
    if (!parentName.isEmpty())
        if (eScene* scene = eScene::current())
            reference = scene->findNode(parentName);
}

bool eMouseSelectionGadget::isSphereSelected(ePoint3 centre, float radius)
{
    eSphere s(centre, radius);
    if (!convertSphereInto2DScreenSpace(s))
        return false;
    const ePoint2& c = eInputManager::getCursorPos();
    // ORTHO_W and ORTHO_H bring the cursor into the units of the converted sphere. A cursor
    // exactly on the rim counts as a hit.
    const float dx = c.x * ORTHO_W - s.centre.x, dy = c.y * ORTHO_H - s.centre.y;
    return dx * dx + dy * dy <= s.radius * s.radius;
}

bool convertSphereInto2DScreenSpace(eSphere& s)
{
    ePoint3 c = s.centre;
    if (!convert3DPointInto2DScreenSpace(c, 2.0f))
        return false;
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (!o)
        return false;
    // Two directions across the line of sight.
    const ePoint3 d = o->getPos() - s.centre;
    // The second operand is d with its components rotated, which is parallel to d when all three
    // are equal. For d = (1, 1, 1) that cross product would be zero and have no direction, so the
    // x axis is used instead.
    const ePoint3 w1 = (d.x == d.y && d.y == d.z) ? cross(d, ePoint3(1.0f, 0.0f, 0.0f)).normalize()
                                                  : cross(d, ePoint3(d.z, d.x, d.y)).normalize();
    const ePoint3 w2 = cross(d, w1).normalize();
    const ePoint3 tries[4] = {s.centre + w1 * s.radius, s.centre - w1 * s.radius, s.centre + w2 * s.radius,
                              s.centre - w2 * s.radius};
    // One rim point is enough to measure the radius. Four are tried because some may fail to
    // convert while the centre succeeds.
    for (const ePoint3& t : tries)
    {
        ePoint3 e = t;
        if (convert3DPointInto2DScreenSpace(e, 1.0f))
        {
            // s is overwritten only on success; after a false return it still holds the
            // world-space sphere.
            s = eSphere(ePoint3(c.x, c.y, 0.0f), (e - c).length());
            return true;
        }
    }
    return false;
}
