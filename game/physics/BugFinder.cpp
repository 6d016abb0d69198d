/*
 * Three debugging gadgets that share little beyond the console. One remembers a transform's local
 * placement and, after each application update or on a "check" message, prints the old and new
 * values once they differ enough. Another turns the actor's yaw change per frame step into degrees
 * and hands it to the application's user plot value. The last one acts once, in begin: it walks
 * the current scene and puts a checkerboard on the materials of a chosen surface type.
 */
#include "game/physics/BugFinder.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/classes/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/PhysicProp.h"
#include "engine/render/Texture.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <sstream>

E_TYPE_IMPL(eBugFinder, Gadget, 0xFDE45678, TYPE_CLASS, eBugFinder::handler, nullptr, 0)
E_TYPE_IMPL(eYawPlotter, Gadget, 0xFDE54679, TYPE_CLASS, eYawPlotter::handler, nullptr, 0)
E_TYPE_IMPL(eMtlConverter, Gadget, 0xFDE45679, TYPE_CLASS, eMtlConverter::handler, nullptr, 0)

namespace
{
// Fallback surface of eMtlConverter::surfaceOf, used for an empty or unknown type name.
const unsigned int kEarwalk = 3;
const int kDebugToggleKey = 0x5C;

void printSRP(std::ostream& out, const eSRP& s)
{
    out << "P: " << s.position << ", R: ";
    printAxisAngle(out, s.rotation);
    out << ", S: " << s.scale;
}

// The text goes through "%s", so a percent sign inside a printed name or value is not read as a
// format directive.
void console(const std::string& s)
{
    dprintf("%s", s.c_str());
}

// Paints the meshes of one surface type with a checkerboard.
class CvtToChk : public eTraverseAction
{
public:
    // The action keeps a plain pointer to the checker, so the caller must hold a reference to the
    // texture until the traversal ends.
    CvtToChk(unsigned int surface, eTexture* checker) : surface(surface), checker(checker) {}

    int action(eNode* node) override
    {
        if (!node->instanceOf(&eGeometry::_TypeInfo))
            return CONTINUE;
        eGeometry* g = static_cast<eGeometry*>(node);
        eMaterial* m = g->getMaterial();
        if (!m)
            return CONTINUE;
        const unsigned int mine = m->physicProp.surface;
        dprintf("my: %x vs st: %x\n", mine, surface);
        if (mine != surface)
            return CONTINUE;
        // Just the first map is swapped and later maps stay as they are. A material shared by
        // several meshes comes by again with the checker already in slot 0, so the repeat changes
        // nothing.
        if (m->maps.count > 0)
            m->maps[0] = checker;
        else
            m->addMap(checker);
        if (node->instanceOf(&eTriMesh::_TypeInfo))
            static_cast<eTriMesh*>(node)->setCollisionOnly(false);
        if (!node->getALBox())
            node->setVisible(false);
        dprintf("node: %s\n", node->getFullName().c_str());
        return CONTINUE;
    }

    unsigned int surface;
    eTexture* checker;
};

eTexture* makeChecker()
{
    eBitmap* b = new eBitmap(64, 64, eBitmap::RGBX8);
    unsigned char* p = b->getImage();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Cells are 8 texels wide. Texel (9, 3) gives 1 + 0 = 1, which is odd, so the bytes FF
            // 00 00 00 go to offset (3 * 64 + 9) * 4 = 804; putBE32 keeps that byte order the same
            // on any host.
            const uint32_t c = ((x / 8) + (y / 8)) % 2 ? 0xFF000000u : 0xFFFFFFFFu;
            putBE32(p + (y * 64 + x) * 4, c);
        }
    return new eTexture(b);
}
} // namespace

// ---------------------------------------------------------------------------
// The rotation's print

void printAxisAngle(std::ostream& out, const eQuat& q)
{
    // A stream drops its field width after a formatted insertion, so the caller's width is read
    // first and set again before each bracket and comma; the numbers themselves are not padded.
    // The angle is stored in 65536ths of a turn, so 16384 prints as 90.
    const eAxisAngle a(q);
    const int w = int(out.width());
    out << std::setw(w) << "(" << std::setw(w) << "(" << a.axis.x << std::setw(w) << ", " << a.axis.y << std::setw(w)
        << ", " << a.axis.z << std::setw(w) << ")" << std::setw(w) << ", " << float(a.angle) * 360.0f / 65536.0f
        << std::setw(w) << ")";
}

// ---------------------------------------------------------------------------
// eBugFinder

eBugFinder::eBugFinder() : lastSRP(eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f), 1.0f)), yawLimit(0.0f), posLimit(0.0f), registered(false) {}

eBugFinder::~eBugFinder()
{
    // Covers destruction without a preceding end, which would leave the application calling a dead
    // object. The application may already be gone, hence the second test.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int eBugFinder::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            // xformName has no member offset here; begin asks the state for its value. The two
            // limits are written straight into the members. The message then goes on to
            // Gadget::handler so that the base can add its own entries.
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("xformName", Property::OFFSET_QUERIED, "");
            e->enumAutoFProp3("yawLimit", E_OFFSETOF(eBugFinder, yawLimit), 0.0f);
            e->enumAutoFProp3("posLimit", E_OFFSETOF(eBugFinder, posLimit), 0.0f);
            e->enumMsg("check", nullptr);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("check"))
    {
        dprintf("[BF]: check.\n");
        // Runs the same comparison as the per-frame callback, at the moment of the message. A
        // difference reported here becomes the new reference, so the next callback does not print
        // it again.
        static_cast<eBugFinder*>(static_cast<Gadget*>(self))->postUpdate();
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eBugFinder::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The registered flag keeps a second begin without an end from adding the callback twice.
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    xformName = s ? s->getStringProp(this, "xformName", eString()) : eString();
    // The name matches as a prefix, and the search is limited to eTransform nodes, which is what
    // makes the downcast below valid.
    eNode* n = a ? findNodeByNameStartsWith(a, xformName, &eTransform::_TypeInfo) : nullptr;
    if (!n)
        error("no xform.");
    watched = static_cast<eTransform*>(n);
    if (watched->getSRPCtrl())
        informationf("srp controller of '%s': %s\n", watched->getName().c_str(), watched->getSRPCtrl()->getType()->name);
    else
        warn("no srp ");
}

void eBugFinder::end(Actor* a, State* s)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    // With no watched node, a later "check" or restart returns early instead of touching a
    // transform of the old actor.
    watched = nullptr;
    Gadget::end(a, s);
}

void eBugFinder::restart()
{
    Gadget::restart();
    if (!watched)
        return;
    // Takes the present placement as the reference, so a jump made before the restart is not
    // reported as a change.
    lastSRP = watched->localSRP;
    std::ostringstream out;
    out << "[BF]: restart: ";
    printSRP(out, lastSRP);
    out << "\n";
    console(out.str());
}

void eBugFinder::postUpdate()
{
    if (!watched)
        return;
    const eSRP now = watched->localSRP;
    // Scale has no tolerance: any difference counts, whatever the two limits are.
    const bool scaleChanged = now.scale != lastSRP.scale;
    bool rotChanged;
    if (yawLimit > 0.0f)
    {
        // yawLimit is in degrees and the comparison in radians: a limit of 5 becomes about 0.087.
        // Wrapping the difference makes a step from 179 to -179 degrees count as 2, not 358. This
        // test looks at the rotation angles, not at their axes; a limit of 0 compares the
        // quaternions exactly instead.
        const float before = float(eAxisAngle(lastSRP.rotation).angle) * E_ANGLE_TO_RAD;
        const float after = float(eAxisAngle(now.rotation).angle) * E_ANGLE_TO_RAD;
        rotChanged = std::fabs(normalizeAngle(after - before)) >= yawLimit * E_PI / 180.0f;
    }
    else
        rotChanged = now.rotation.x != lastSRP.rotation.x || now.rotation.y != lastSRP.rotation.y ||
                     now.rotation.z != lastSRP.rotation.z || now.rotation.w != lastSRP.rotation.w;
    bool posChanged;
    if (posLimit > 0.0f)
        posChanged = (now.position - lastSRP.position).length() >= posLimit;
    else
        posChanged = now.position.x != lastSRP.position.x || now.position.y != lastSRP.position.y ||
                     now.position.z != lastSRP.position.z;
    // The reference is left alone on this return, so slow drift adds up. With posLimit 10 and 3
    // units of straight movement per frame, the fourth frame reports a move of 12.
    if (!scaleChanged && !rotChanged && !posChanged)
        return;
    // The remainders keep the frame number to four digits and the time below 1000, so the header
    // keeps a nearly constant width. The second line is indented by that width to put the new
    // values under the old ones.
    const int frame = eDrawContext::_Current ? eDrawContext::_Current->frameNumber % 10000 : 0;
    const float clock = eScene::current() ? std::fmod(eScene::current()->anim.getOuterTime(), 1000.0f) : 0.0f;
    char header[64];
    const int width = std::snprintf(header, sizeof header, "[BF]: frm #%04i: time=%06.2f: ", frame, double(clock));
    std::ostringstream out;
    out << header;
    printSRP(out, lastSRP);
    out << "\n" << std::string(size_t(width > 0 ? width : 0), ' ');
    printSRP(out, now);
    out << "\n";
    console(out.str());
    lastSRP = now;
}

// ---------------------------------------------------------------------------
// eYawPlotter

eYawPlotter::eYawPlotter() : mode(2), lastYaw(0.0f), yawVelocity(0.0f), velScale(1.0f), accScale(1.0f), cout(false) {}
eYawPlotter::~eYawPlotter() = default;

int eYawPlotter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("cout", E_OFFSETOF(eYawPlotter, cout), false);
        e->enumAutoIProp3("mode", E_OFFSETOF(eYawPlotter, mode), 2);
        e->enumAutoFProp3("accScale", E_OFFSETOF(eYawPlotter, accScale), 1.0f);
        e->enumAutoFProp3("velScale", E_OFFSETOF(eYawPlotter, velScale), 1.0f);
    }
    return Gadget::handler(self, msg);
}

void eYawPlotter::restart()
{
    Gadget::restart();
    // Starting from the actor's present yaw avoids a false velocity spike on the first update
    // after a restart.
    lastYaw = actor ? computeYaw(actor->localSRP.rotation) : 0.0f;
    yawVelocity = 0.0f;
}

void eYawPlotter::update(eAnimate*)
{
    if (!actor)
        return;
    const float h = eScene::current() ? eScene::current()->anim.getDelta() : 0.0f;
    const float yaw = computeYaw(actor->localSRP.rotation);
    // The wrap handles the seam at half a turn: from 3.1 to -3.1 rad is a step of about 0.083, not
    // -6.2, or roughly 4.8 degrees when h is 1. A zero step, as without a scene, yields 0 instead
    // of a division by zero.
    yawVelocity = h > 0.0f ? normalizeAngle(yaw - lastYaw) / h : 0.0f;
    const float d = yawVelocity * 57.2958f;
    if (cout)
        dprintf("velDegs = %g\n", double(d));
    // The plot value is written while the key's count, cut to 8 bits, leaves the remainder mode:
    // with mode 2 that is at counts 2, 15, 28 and so on. A mode outside 0 to 12 never matches.
    if ((egetKeyToggleCount(kDebugToggleKey) & 0xFF) % 13 == mode)
    {
        if (velScale == 1.0f)
        {
            g_application.userWName = "velDegs + 80.f";
            g_application.userWData = d + 80.0f;
        }
        else
        {
            // The label spells out the formula used, so it must change along with it. The scale
            // applies before the offset: 5 degrees with velScale 2 plots as 90.
            g_application.userWName = "velDegs * _velScale + 80.f";
            g_application.userWData = d * velScale + 80.0f;
        }
    }
    lastYaw = yaw;
}

// ---------------------------------------------------------------------------
// eMtlConverter

eMtlConverter::eMtlConverter() = default;
eMtlConverter::~eMtlConverter() = default;

int eMtlConverter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("type", Property::OFFSET_QUERIED, "");
    return Gadget::handler(self, msg);
}

unsigned int eMtlConverter::surfaceOf(const eString& name)
{
    if (name.isEmpty())
        return kEarwalk;
    // The table ends at an entry with a null name, so the loop needs that terminator.
    for (const ePhysicProp::SurfaceType* t = ePhysicProp::SurfaceTypeDesc; t->name; ++t)
        if (name == t->name)
            return t->value;
    warn("unknown surface '%s': using EARWALK.", name.c_str());
    return kEarwalk;
}

void eMtlConverter::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    type = s ? s->getStringProp(this, "type", eString()) : eString();
    dprintf("converting material: %s\n", type.c_str());
    const unsigned int surface = surfaceOf(type);
    // The reference keeps the texture alive for the whole traversal, even if no material takes it,
    // and drops it when begin returns. Nothing here records the replaced maps, so ending the
    // gadget does not bring them back.
    eRef<eTexture> checker = makeChecker();
    CvtToChk action(surface, checker.get());
    if (eScene* scene = eScene::current())
        scene->traverse(action);
}
