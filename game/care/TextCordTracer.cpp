/*
 * Traces a segment through the actor's box tree and keeps the last hit on one mesh for scripts to
 * read. begin finds the mesh by the start of its name, perform refreshes the results, and
 * calcRotationFromNormal works from the normal perform left. The coordinate and point keep their
 * older values after a miss, so wasCollision has to be asked first.
 */
#include "game/care/TextCordTracer.h"

#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eTextCordTracer, Gadget, 0x3cb5b18, TYPE_CLASS, &eTextCordTracer::handler, nullptr, 0)

namespace
{
// An angle in radians as 16-bit angle units: truncated through int32, so
// that the later modulo one turn wraps the way the console's did.
int angleUnits(float radians)
{
    // Half a turn is 32768 units, so pi / 2 comes to about 16384.
    return eFloatToInt(radians * 32768.0f / 3.14159265358979f);
}

eQuat normalised(const eQuat& q)
{
    const float n = std::sqrt(q.norm());
    // A zero quaternion is handed back as it is, which avoids dividing by zero.
    return n > 0.0f ? eQuat(q.x / n, q.y / n, q.z / n, q.w / n) : q;
}
} // namespace

eTextCordTracer::eTextCordTracer()
    : collision(false), texCoord(0.0f, 0.0f), collisionPoint(0.0f), normal(0.0f)
{
}

eTextCordTracer::~eTextCordTracer() = default;

int eTextCordTracer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("meshName", int(offsetof(eTextCordTracer, meshName)), "");
        enumMethod<&eTextCordTracer::perform>(e, "perform", &_TypeInfo);
        enumMethod<&eTextCordTracer::getTextCord>(e, "getTextCord", &_TypeInfo);
        enumMethod<&eTextCordTracer::getCollisionPoint>(e, "getCollisionPoint", &_TypeInfo);
        enumMethod<&eTextCordTracer::calcRotationFromNormal>(e, "calcRotationFromNormal", &_TypeInfo);
        enumMethod<&eTextCordTracer::wasCollision>(e, "wasCollision", &_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eTextCordTracer::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // With an empty name this stays null, and perform then never reports a collision.
    mesh = nullptr;
    if (meshName.isEmpty())
        return;
    eScene* scene = eScene::current();
    eNode* found = scene ? findNodeByNameStartsWith(scene, meshName, &eTriMesh::_TypeInfo) : nullptr;
    if (!found)
        error("Mesh %s not found !", meshName.c_str());
    mesh = static_cast<eTriMesh*>(found);
}

void eTextCordTracer::perform(ePoint3 from, ePoint3 to)
{
    eALBox* box = actor ? static_cast<eNode*>(actor)->getALBox() : nullptr;
    eTexCoordTracer tracer(0);
    const float length = (from - to).length();
    const float d = box ? tracer.perform(box, from, to) : length;
    // A missing box or a segment of no length gives 1, which counts as a miss.
    const float k = length > 0.0f ? d / length : 1.0f;
    collision = false;
    if (k < 0.999f)
    {
        // Other geometry hit first blocks the mesh: collision stays false and the old normal is
        // kept.
        if (mesh && tracer.hitGeometry == mesh.get() && tracer.texCoordCount > 0)
        {
            collision = true;
            const ePoint2 uv = tracer.texCoords[0];
            // Subtracting the floor wraps negatives too: 1.25 gives 0.25 and -0.25 gives 0.75.
            texCoord = ePoint2(uv.x - std::floor(uv.x), uv.y - std::floor(uv.y));
            collisionPoint = from + (to - from) * k;
            normal = tracer.hitNormal;
        }
        return;
    }
    // With nothing in the way the normal points back to the start, so a rotation can still be
    // built.
    const ePoint3 back = from - to;
    if (back.length() > 0.0f)
        normal = back.normalize();
}

eQuat eTextCordTracer::rotationFromNormal(const ePoint3& n)
{
    const float alpha = -std::atan2(n.x, std::fabs(n.y));
    const float beta = std::atan2(n.y, n.z);
    const eQuat q1 = normalised(eQuat(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), angleUnits(alpha), true)));
    // Added as unsigned so the sum wraps and cannot overflow. A normal along +z has beta 0 and
    // gets just the quarter turn, 16384.
    const int b = int(unsigned(angleUnits(beta)) + 16384u);
    const eQuat q2 = normalised(eQuat(eAxisAngle(ePoint3(1.0f, 0.0f, 0.0f), b, true)));
    return q1 * q2;
}

ePoint4 eTextCordTracer::calcRotationFromNormal()
{
    const eQuat q = rotationFromNormal(normal);
    return ePoint4(q.x, q.y, q.z, q.w);
}
