/*
 * Surrounds an actor with a tall box in the collision manager's axis list and uses it to look for
 * PRECIPICE surfaces near the actor. begin builds the box inside a child group and asks the
 * manager to list it; update, restart and the quick-load message keep it on the actor, and end
 * takes it out again. checkPrecipice runs a cylinder query over what that box overlaps and turns
 * the two flags the query collects into its answer. Outside begin and end there is no group, and
 * the code then treats the box as absent.
 */
#include "game/physics/ExtraAlbox.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/physics/MaterialService.h"
#include "engine/render/Material.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Group.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eExtraAlbox, Gadget, 0x21343, TYPE_CLASS, eExtraAlbox::handler, nullptr, 0)

namespace {

const unsigned int kRefByChecker = 0x80000; // mesh flag: tested through its collision-mesh gadget

// The column of the precipice test: PRECIPICE surfaces are sorted into those
// deeper than the limit and the others, and the visit goes on; any other
// surface is an ordinary contact.
class PrecipiceIA : public eCylinderIsectAction
{
public:
    PrecipiceIA(float r, float h, const ePoint3& centre, float limit)
        : eCylinderIsectAction(r, h, centre), zLimit(limit), below(0), above(0)
    {
    }

    // Sorts a contact by the material of the geometry met; a contact with no geometry or no
    // material counts as ordinary and goes to the base class. For a PRECIPICE surface only the
    // flag is kept, so isCollision later tells of ordinary contacts alone.
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override
    {
        eMaterial* m = geo ? geo->getMaterial() : nullptr;
        if (m && m->physicProp.surface == eMaterialService::PRECIPICE)
        {
            // The height compared is that of the contact point. With the actor at z 500 the limit
            // is 400: a contact at 399 sets below, one at exactly 400 sets above.
            if (point.z < zLimit)
                below = 1;
            else
                above = 1;
            return GO_ON;
        }
        return eCylinderIsectAction::hit(point, geo, tri, plane);
    }

    int iterateColliders(eALBox* box) override
    {
        // The flags belong to one pass, so they are cleared here and a query object can be run
        // again without old results.
        below = above = 0;
        return eCylinderIsectAction::iterateColliders(box);
    }

    // The PRECIPICE meshes that every other query passes by are what this
    // one looks for: only meshes tested through their gadget are skipped.
    int processMesh(eTriMesh* mesh) override
    {
        if (mesh->flags & kRefByChecker)
            return FINISHED;
        return processNode(mesh);
    }

    float zLimit;
    unsigned char below;
    unsigned char above;
};

} // namespace

eExtraAlbox::eExtraAlbox() : _group(nullptr), r(350.0f), h(20000.0f) {}

eExtraAlbox::~eExtraAlbox() = default;

// Offers r and h as editable properties with the same defaults as the constructor; the two sets
// must stay equal. The base handler still gets the enum message, to add its own.
int eExtraAlbox::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("r", int(offsetof(eExtraAlbox, r)), 350.0f);
        e->enumAutoFProp3("h", int(offsetof(eExtraAlbox, h)), 20000.0f);
        return Gadget::handler(self, msg);
    }
    eExtraAlbox* g = static_cast<eExtraAlbox*>(self);
    if (g && msg->equals("quickLoadNotification"))
    {
        // A quick load can move the actor without a restart, so the box is put back on it at once.
        // Before begin there is no box and nothing is moved.
        if (eALBox* box = g->getBox())
            box->setPos(g->actorPosition());
        return -1;
    }
    return Gadget::handler(self, msg);
}

ePoint3 eExtraAlbox::actorPosition() const
{
    // With no actor the column is centred on the world origin.
    return actor ? actor->worldSRP.position : ePoint3(0.0f);
}

eALBox* eExtraAlbox::getBox() const
{
    return _group ? _group->getALBox() : nullptr;
}

void eExtraAlbox::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    const ePoint3 P = actorPosition();
    // The box reaches r and h to both sides of the actor, so the defaults give one of 700 by 700
    // by 40,000.
    const eBox3 column(P - ePoint3(r, r, h), P + ePoint3(r, r, h));
    _group = new eGroup(eString("$eExtraAlbox of ") + getName(), nullptr);
    // An entry box lists every box it overlaps, passive ones included.
    eALBox* box = new eALBox();
    box->kind = eALBox::KIND_ENTRY;
    box->init(_group, column);
    if (a)
        a->attachChild(_group, -1);
    // The group is there just to carry the box: it refuses collisions and is neither updated nor
    // enabled. The box is moved from this gadget's own update instead.
    _group->setNoCollisionFlags(0xff);
    _group->flags &= ~unsigned(eNode::UPDATABLE);
    _group->flags &= ~unsigned(eNode::ENABLED);
    // Without a current manager the box exists but is never entered in the axis list.
    if (eCollisionMgr* mgr = eCollisionMgr::current())
    {
        eRef<AxisListEntryRequest> request = new AxisListEntryRequest();
        request->requester = this;
        request->node = _group;
        request->box = column;
        mgr->createAxisListEntry(request);
    }
}

void eExtraAlbox::update(eAnimate*)
{
    // Moves the box without giving it a size; a changed r or h reaches it through restart, which
    // sets both corners again.
    if (eALBox* box = getBox())
        box->setPos(actorPosition());
}

void eExtraAlbox::restart()
{
    const ePoint3 P = actorPosition();
    if (eALBox* box = getBox())
        box->set(P - ePoint3(r, r, h), P + ePoint3(r, r, h));
}

void eExtraAlbox::end(Actor* a, State* s)
{
    if (_group)
    {
        // The box must leave the axis list while the group is still attached: the actor holds the
        // group, and detaching may destroy it together with its box.
        if (eALBox* box = _group->getALBox())
            box->removeFromAxisList();
        if (a)
            a->detachChild(_group);
        _group = nullptr;
    }
    Gadget::end(a, s);
}

int eExtraAlbox::checkPrecipice(float elapsed, float speed)
{
    eALBox* box = getBox();
    if (!box)
        return 1;
    // The time to the narrowest column, with the sign of the speed ignored and speed 0 taken as 1
    // to avoid a division by zero. At speed 2, k is 30; after 15 the scale is (30 - 15) / 30 =
    // 0.5, which makes the default radius 175.
    const float k = speed == 0.0f ? 60.0f : 60.0f / std::fabs(speed);
    float scale = (k - elapsed) / k;
    // Past k the quotient turns negative, so the floor keeps a thin column: 350 / 70 = 5 with the
    // default radius. The cap at 1 covers a negative elapsed.
    if (scale < 1.0f / 70.0f)
        scale = 1.0f / 70.0f;
    if (scale > 1.0f)
        scale = 1.0f;
    const ePoint3 P = actorPosition();
    PrecipiceIA q(scale * r, h, P, P.z - 100.0f);
    q.visitAll = 1;
    q.setNoCollideMask(0x20);
    q.iterateColliders(box);
    // The order decides mixed results: one PRECIPICE contact at or above the limit outweighs
    // deeper ones, and either kind outweighs ordinary contacts.
    if (q.above)
        return 2;
    if (q.below)
        return 0;
    return q.isCollision() ? 0 : 1;
}
