// The record line of one node in a scene dump and the lines below it.
#include "game/tools/SceneDumper.h"

#include "engine/anim/MorpherMod.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EventSys.h"
#include "engine/core/KeyToggles.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Forest.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchSensor.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <ostream>

namespace
{
void writePoint(std::ostream& os, const ePoint3& p)
{
    os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// The comparison is exact, so a component of 0.001 already makes a colour. writeTransformInfo uses
// the same test to see whether a position is the origin.
bool isBlack(const ePoint3& p)
{
    return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f;
}

ePoint3 rgb(const ePoint4& c)
{
    return ePoint3(c.x, c.y, c.z);
}

bool is(const eNode* node, const eTypeInfo& type)
{
    return node->instanceOf(&type);
}

// The axis and the angle (in degrees, quantised to 16-bit angle units) of a
// rotation.
void writeRotation(std::ostream& os, const eQuat& q)
{
    // For a unit quaternion this is the sine of half the angle, so it nears zero as the rotation
    // does.
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    ePoint3 axis(0.0f, 0.0f, 1.0f);
    int units = 0;
    // Below this length the division would blow up, so the z axis and the angle 0 set above stand.
    if (l > 0.000001f)
    {
        axis = ePoint3(q.x / l, q.y / l, q.z / l);
        // An unnormalised quaternion must not turn acos into NaN.
        const float w = std::fmax(-1.0f, std::fmin(1.0f, q.w));
        // acos gives half the angle in radians, and 10430.378 is 65536 / (2 * pi). The cut to int
        // comes before the doubling, so the result is always even: w = 0.5 gives 10922.67, cut to
        // 10922, doubled to 21844 units and printed as about 119.99 degrees.
        units = 2 * int(std::acos(w) * 10430.378f);
    }
    os << "(";
    writePoint(os, axis);
    os << ", " << float(units * 0.0054931640625) << ")";
}

// Adds to the record line in hand; mod must not be null. An ePhyTriMesh also names the modifier it
// wraps, after "over", but goes no deeper than that one.
void writeModifier(std::ostream& os, eModifier* mod)
{
    os << ", mod:" << mod->getType()->getName();
    if (mod->instanceOf(&ePhyTriMesh::_TypeInfo))
    {
        ePhyTriMesh* phy = static_cast<ePhyTriMesh*>(mod);
        os << "(" << phy->getNumBones() << ")";
        if (eModifier* inner = phy->preModifier)
        {
            os << " over ";
            if (inner->instanceOf(&eMorpherMod::_TypeInfo))
                os << "eMorpherMod(" << static_cast<eMorpherMod*>(inner)->targets.count << ")";
            else
                os << inner->getType()->getName();
        }
    }
    else if (mod->instanceOf(&eMorpherMod::_TypeInfo))
        os << "(" << static_cast<eMorpherMod*>(mod)->targets.count << ")";
}

// Finds the environments that hold one light.
class DumpEnvsByLight : public eTraverseAction
{
public:
    DumpEnvsByLight(eSceneDumperBase* d, std::ostream& s, eLight* l) : dumper(d), os(s), light(l) {}

    // Both exits return CONTINUE, so a match does not end the search: several environments may
    // hold the same light, and each gets its own numbered line.
    int action(eNode* node) override
    {
        if (!node->instanceOf(&eEnvironment::_TypeInfo))
            return CONTINUE;
        eEnvironment* env = static_cast<eEnvironment*>(node);
        for (int i = 0; i < env->lights.count; ++i)
            if (env->lights[i].get() == light)
            {
                ++counter;
                dumper->beginLine();
                os << "[" << counter << "]  ";
                // The short form is seen from the light's parent, so an environment "env" directly
                // above the light prints as "../env".
                if (light->getParent() == env)
                    os << "../" << env->getName().c_str();
                else
                    os << env->getFullName().c_str();
                dumper->endLine();
                // An environment that lists the light twice is still counted and printed once.
                break;
            }
        return CONTINUE;
    }

    eSceneDumperBase* dumper;
    std::ostream& os;
    eLight* light;
    int counter = 0;
};
} // namespace

bool eSceneDumperBase::isHidden(const eNode* node)
{
    // The third pass does not count: a node with ENABLED, VISIBLE and only D3 set is hidden. The
    // flags of its parents are not looked at.
    const unsigned int f = node->flags;
    return !((f & eNode::ENABLED) && (f & eNode::VISIBLE) && (f & (eNode::D1 | eNode::D2)));
}

eString eSceneDumperBase::findRelativeAddrOfNode(eNode* from, eNode* to)
{
    if (from == to)
        return eString(".");
    eString path;
    // Climbs from the target and puts each name in front, so c under b under a grows as "c",
    // "b/c", "a/b/c". The test against from comes before the name is added, which keeps from's own
    // name out. Passing the top without meeting from leads to the full path.
    for (eNode* n = to; n; n = n->getParent())
    {
        if (n == from)
            return path;
        path = path.isEmpty() ? n->getName() : n->getName() + "/" + path;
    }
    return to->getFullName();
}

// Continues the line in hand and neither starts nor ends one, so it serves both a light's own
// record and the numbered lights under an environment.
void eSceneDumperBase::dumpLightColor(std::ostream& os, eLight* light)
{
    static const char* const names[3] = {"amb", "dfs", "spc"};
    const ePoint3 c[3] = {rgb(light->ambient), rgb(light->diffuse), rgb(light->specular)};
    if (isBlack(c[0]) && isBlack(c[1]) && isBlack(c[2]))
    {
        os << " <null light>";
        return;
    }
    // m takes the largest value of each component. If the colours that are not black are all
    // equal, m is that colour: black, (1, 1, 1) and (1, 1, 1) print ", dfs/spc = (1, 1, 1)". Red
    // (1, 0, 0) and green (0, 1, 0) give (1, 1, 0), which matches neither, so they are printed one
    // by one.
    ePoint3 m = c[0];
    for (int i = 1; i < 3; ++i)
        m = ePoint3(std::fmax(m.x, c[i].x), std::fmax(m.y, c[i].y), std::fmax(m.z, c[i].z));
    bool uniform = true;
    for (const ePoint3& p : c)
        if (!isBlack(p) && !(p.x == m.x && p.y == m.y && p.z == m.z))
            uniform = false;
    if (uniform)
    {
        os << ", ";
        bool first = true;
        for (int i = 0; i < 3; ++i)
            if (!isBlack(c[i]))
            {
                os << (first ? "" : "/") << names[i];
                first = false;
            }
        os << " = ";
        writePoint(os, m);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (!isBlack(c[i]))
        {
            os << ", " << names[i] << " = ";
            writePoint(os, c[i]);
        }
}

void eSceneDumperBase::dumpActions(std::ostream& os, const char* name, eActionTable& table)
{
    // Leaving before the heading keeps empty tables out of the text, and leaving before indent
    // means there is nothing to undo.
    if (table.actions.count == 0)
        return;
    beginLine();
    os << "[" << name << "]";
    endLine();
    // The -8 after the loop must match this, or every later line of the dump would stay shifted.
    indent(8);
    for (int i = 0; i < table.actions.count; ++i)
    {
        const eAction& a = table.actions[i];
        eString target;
        switch (a.targetType)
        {
        case eAction::TARGET_OBJECT:
            if (!a.target)
                target = "null-ref";
            else if (a.target->instanceOf(&eNode::_TypeInfo))
                target = static_cast<eNode*>(a.target.get())->getFullName();
            else
                // The low 32 bits of the address keep the field's width.
                target.printf("[%s] at 0x%08X", a.target->getType()->getName(),
                              unsigned(uintptr_t(a.target.get()) & 0xFFFFFFFFu));
            break;
        case eAction::TARGET_OBSERVER:
            target = "meta $observer";
            break;
        case eAction::TARGET_HERO:
            target = "meta $hero";
            break;
        // A target kind without a case of its own is shown by the name stored in the action.
        default:
            target = "Unknown Target: " + a.targetName;
            break;
        }
        beginLine();
        // setw holds for the next value only, hence its repetition. It pads short texts to 20
        // characters but cuts nothing, so a longer path pushes the rest of the line to the right.
        os << "(" << i + 1 << "): " << std::setw(20) << a.message.c_str() << " to " << std::setw(20) << target.c_str();
        if (a.delay != 0.0f)
            os << " delay(" << a.delay << ")";
        endLine();
    }
    indent(-8);
}

namespace
{
// The draw passes, the geometry's manual pass and box, the sphere when asked
// for and the alpha.
void writeDrawInfo(std::ostream& os, eNode* node)
{
    const unsigned int passes = node->flags & eNode::DRAW_PASSES;
    // The first pass alone is the ordinary case and prints nothing. Otherwise each set pass adds
    // its mark: D1 with D3 gives ", D1H", and no pass at all gives ", D0".
    if (passes != eNode::D1)
    {
        os << ", D";
        if (!passes)
            os << "0";
        if (passes & eNode::D1)
            os << "1";
        if (passes & eNode::D2)
            os << "2";
        if (passes & eNode::D3)
            os << "H";
    }
    // D3 alone does not count as drawn, as in isHidden. A note appears only where this and
    // HAS_DRAW_PASS disagree: "!DA" for a drawn node without the flag, "DA" for the flag on a node
    // that is not drawn.
    const bool drawn = node->flags & (eNode::D1 | eNode::D2);
    const bool companion = node->flags & eNode::HAS_DRAW_PASS;
    if (drawn && !companion)
        os << ", !DA";
    else if (!drawn && companion)
        os << ", DA";
    if (is(node, eGeometry::_TypeInfo))
    {
        eGeometry* g = static_cast<eGeometry*>(node);
        if (g->flags & eNode::MANUAL_DRAW_PASS)
            os << ", manualDPM";
        if (eisKeyToggled('"'))
        {
            // The box is refreshed before it is read, so the corners printed are not left over
            // from an earlier state.
            g->refreshBoxBound();
            const eBox3& b = g->getBoxBound();
            os << ", bb = ";
            writePoint(os, b.min);
            writePoint(os, b.max);
        }
    }
    if (eisKeyToggled(':'))
    {
        // Within writeNodeInfo the sphere has already been refreshed by writeNameAndBounds, so
        // this has work to do only if the bit was set again since.
        if (node->flags & eNode::SPH_DIRTY)
        {
            node->recomputeSphBound();
            node->flags &= ~unsigned(eNode::SPH_DIRTY);
        }
        // The radius follows the centre without a separator, as in "(0, 0, 0)1.5".
        os << ", bs = ";
        writePoint(os, node->getSphBound().centre);
        os << node->getSphBound().radius;
    }
    if (node->getAlpha() != 1.0f)
        os << ", alpha = " << node->getAlpha();
}

// What the node holds: the target of a cross-reference or a proxy, the
// matrices of a multi-transform, a mesh's modifier and geometry, the
// children of a group and the trees of a forest.
void writeContentInfo(std::ostream& os, eNode* node)
{
    // A cross-reference with a null target prints no note, whereas an eProxy below prints its
    // target name without such a test.
    if (is(node, eXRefProxy::_TypeInfo))
        if (eXRefTarget* t = static_cast<eXRefProxy*>(node)->getTarget())
            os << ", target: \"" << t->name.c_str() << "\"";
    if (is(node, eProxy::_TypeInfo))
        os << ", target: \"" << static_cast<eProxy*>(node)->getTargetName().c_str() << "\"";
    if (is(node, eMultiTransform::_TypeInfo))
        os << ", " << static_cast<eMultiTransform*>(node)->getMatrixCount() << " matrices";
    if (is(node, eTriMesh::_TypeInfo))
    {
        eTriMesh* mesh = static_cast<eTriMesh*>(node);
        if (eModifier* mod = mesh->getModifier())
            writeModifier(os, mod);
        // A mesh may have no geometry set, so the counts depend on this test; a missing material
        // is noted either way.
        if (eGeoSet* g = mesh->getGeoSet())
        {
            os << ", " << g->getNumVerts() << " vert(s), " << g->computeNumTris() << " tri(s)";
            if (g->getStripLength())
                os << ", " << g->getStripLength()->count << " strip(s)";
        }
        if (!mesh->getMaterial())
            os << ", no mtl";
        if (eGeoSet* g = mesh->getGeoSet())
        {
            if (g->getFlags() & eGeoSet::MULTI_SHADER)
                os << ", multishader";
            if (g->getABArray())
                os << ", abbTree";
        }
    }
    // This is the same limit as for the braces, so a count announces a braced block, and a group
    // with one child or none goes without a note.
    if (is(node, eGroup::_TypeInfo) && static_cast<eGroup*>(node)->numChildren() > 1)
        os << ", " << static_cast<eGroup*>(node)->numChildren() << " children";
    if (is(node, eForest::_TypeInfo))
    {
        eForest* forest = static_cast<eForest*>(node);
        const int n = forest->numTrees();
        os << ", " << n << " tree" << (n == 1 ? "" : "s") << ", height = " << forest->height << ", cylNode = ";
        // A node below the forest prints as a path from it, one that hangs elsewhere as its full
        // path.
        if (eNode* cyl = forest->getCylNode())
            os << eSceneDumperBase::findRelativeAddrOfNode(forest, cyl).c_str();
        else
            os << "<null>";
    }
}

// Whether the node updates, is enabled and visible; an environment's fog and
// a directional light's target or direction.
void writeStateInfo(std::ostream& os, eNode* node)
{
    const bool actor = is(node, Actor::_TypeInfo);
    // A clear flag is worth a note only on an actor; other nodes that do not update print nothing.
    if (node->flags & eNode::UPDATABLE)
        os << ", updatable";
    else if (actor)
        os << ", !updatable";
    if (!node->isEnabled())
        os << ", disabled";
    if (!node->isVisible())
        os << ", invisible";
    // There are three outcomes: no flag prints nothing, the flag with a fog object prints
    // "fogEnv", and the flag with a null one prints "fogOff".
    if (is(node, eEnvironment::_TypeInfo) && (node->flags & eEnvironment::HAS_FOG))
        os << (static_cast<eEnvironment*>(node)->getFog() ? ", fogEnv" : ", fogOff");
    if (is(node, eDirectionalLight::_TypeInfo))
    {
        eDirectionalLight* light = static_cast<eDirectionalLight*>(node);
        if (light->flags & eDirectionalLight::EYE_SPACE)
            os << ", eyeSpace";
        if (eTransform* target = light->getTarget())
        {
            os << ", target: \"";
            eGroup* parent = light->getParent();
            // The target is named as seen from the light's parent. With the light at "p/g/l", a
            // target at "p/g/t" prints as "t" and one at "p/t" as "../t"; others print their full
            // path. The light may have no parent, hence the null tests.
            if (target->getParent() == parent)
                os << target->getName().c_str();
            else if (parent && parent->getParent() && parent->getParent() == target->getParent())
                os << "../" << target->getName().c_str();
            else
                os << target->getFullName().c_str();
            os << "\"";
        }
        else
        {
            os << ", dir: ";
            writePoint(os, light->direction);
        }
    }
}

// A pivot's tracks and inheritance, a scene's colours and an actor's script.
void writePivotSceneAndActor(std::ostream& os, eNode* node)
{
    const bool actor = is(node, Actor::_TypeInfo);
    if (is(node, ePivot::_TypeInfo))
    {
        ePivot* pivot = static_cast<ePivot*>(node);
        const int tracks = pivot->numTracks();
        // One track is the ordinary case and prints nothing; 0 prints "no tracks" and 3 prints "3
        // tracks".
        if (tracks != 1)
        {
            os << ", ";
            if (tracks == 0)
                os << "no";
            else
                os << tracks;
            os << " tracks";
        }
        // The two inheritance bits are noted when missing, so a pivot that has both adds nothing
        // to its line.
        if (!(pivot->flags & ePivot::SRP_INHERITANCE))
            os << ", !srpInheritance";
        if (!(pivot->flags & ePivot::ANIM_INHERITANCE))
            os << ", !animInheritance";
        if (pivot->outerSRPCtrl)
            os << ", outerXformCtrl";
    }
    if (is(node, eScene::_TypeInfo))
    {
        eScene* scene = static_cast<eScene*>(node);
        const ePoint3 bg(scene->backgroundColor[0], scene->backgroundColor[1], scene->backgroundColor[2]);
        if (!isBlack(bg))
        {
            os << ", bgc = ";
            writePoint(os, bg);
        }
        if (!isBlack(rgb(scene->globalAmbient)))
        {
            os << ", amb = ";
            writePoint(os, rgb(scene->globalAmbient));
        }
    }
    if (actor)
    {
        Actor* a = static_cast<Actor*>(node);
        os << ", script: \"" << a->getSimplifiedScriptName(false).c_str() << "\"";
        // The script name above is printed even when this pointer is null; only the properties
        // read from the script object depend on it.
        if (Script* s = a->getScript())
        {
            if (s->isPersistent())
                os << ", persistent";
            if (s->isSimulated())
                os << ", simulated";
            // The null default marks an absent property. "mesh" is asked for only when "models" is
            // absent, so a record never shows both.
            if (const char* models = s->getMiscTextProp("models", nullptr))
                os << ", misc.models: \"" << models << "\"";
            else if (const char* mesh = s->getMiscTextProp("mesh", nullptr))
                os << ", misc.mesh: \"" << mesh << "\"";
        }
    }
}
} // namespace

// The order matters. What is written up to endLine shares one line, while writeLinesBelow starts
// lines of its own and so must come after it. writeNameAndBounds refreshes the bounding sphere
// that writeDrawInfo may print. The class tests in the helpers do not exclude each other, so one
// node can gather notes from several.
void eSceneDumperBase::writeNodeInfo(std::ostream& os, eNode* node)
{
    beginLine();
    writeNameAndBounds(os, node);
    writeDrawInfo(os, node);
    writeTransformInfo(os, node);
    writeContentInfo(os, node);
    writeStateInfo(os, node);
    writePivotSceneAndActor(os, node);
    if (is(node, eLight::_TypeInfo))
        dumpLightColor(os, static_cast<eLight*>(node));
    endLine();
    writeLinesBelow(os, node);
}

// The name, the visibility track and mask, the axis-list box, the bounding
// sphere and the reference count.
void eSceneDumperBase::writeNameAndBounds(std::ostream& os, eNode* node)
{
    // Taken before the sphere is recomputed, so the NO_VFC test below reads the flags as they
    // stood on entry, whatever the recompute does to them.
    const unsigned int f0 = node->flags;
    os << " \"" << node->getName().c_str() << "\"";
    if (node->getVisCtrl())
        os << ", visTrack";
    if (node->visMask != 0xFFFFFFFFu)
    {
        // The text needs 17 bytes: 8 for ", vis=0x", 8 hex digits and the closing zero.
        char text[24];
        std::snprintf(text, sizeof text, ", vis=0x%08X", node->visMask);
        os << text;
    }
    if (eALBox* box = node->getALBox())
    {
        os << (box->isAttached() ? ", alBox" : ", alBox-detached");
        if (alBoxInfo)
        {
            os << "-" << box->id << " at ";
            // Each of the three edges holds the box's interval on one axis, so the minima make one
            // corner and the maxima the opposite one.
            writePoint(os, ePoint3(box->edges[0].min.value, box->edges[1].min.value, box->edges[2].min.value));
            writePoint(os, ePoint3(box->edges[0].max.value, box->edges[1].max.value, box->edges[2].max.value));
        }
    }
    // The radius tested below would be stale without this. Clearing the bit spares the next reader
    // the same work.
    if (node->flags & eNode::SPH_DIRTY)
    {
        node->recomputeSphBound();
        node->flags &= ~unsigned(eNode::SPH_DIRTY);
    }
    const float radius = node->getSphBound().radius;
    // The first match wins, so an NO_VFC node never shows a verdict on its radius. The last test
    // is written as a negation to catch NaN as well as negative radii, since every ordered
    // comparison with NaN is false.
    if (f0 & eNode::NO_VFC)
        os << ", inhVFC";
    else if (radius > 100000.0f)
        os << ", infBS";
    else if (!(radius >= 0.0f))
        os << ", invBS";
    // One reference is the ordinary case, so only other counts are shown.
    if (node->getRefCount() != 1)
        os << ", rc = " << node->getRefCount();
}

// A transform's scale, controller and, when asked for, its placement.
void eSceneDumperBase::writeTransformInfo(std::ostream& os, eNode* node)
{
    if (is(node, eTransform::_TypeInfo))
    {
        eTransform* t = static_cast<eTransform*>(node);
        const eSRP& local = t->localSRP;
        if (local.scale == 0.0f)
            os << ", degenerated";
        if (eCtrl<eSRP>* c = t->getSRPCtrl())
            os << (c->isAnimated() ? ", xformAnimated" : ", xformCtrl");
        if (dumpTransformations)
        {
            if (local.scale != 1.0f)
                os << ", scl = " << local.scale;
            const eQuat& q = local.rotation;
            // Only the exact identity is left out. (0, 0, 0, -1) is the same rotation but is
            // printed, as axis (0, 0, 1) with angle 0.
            if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f))
            {
                os << ", rot = ";
                writeRotation(os, q);
            }
            if (!isBlack(local.position))
            {
                os << ", trn = ";
                writePoint(os, local.position);
            }
        }
    }
}

// The lines below the record: an environment's lights and fog, the
// environments of a light, the actions of zones and touch sensors.
void eSceneDumperBase::writeLinesBelow(std::ostream& os, eNode* node)
{
    if (is(node, eEnvironment::_TypeInfo))
    {
        eEnvironment* env = static_cast<eEnvironment*>(node);
        if (lightingConnections)
        {
            indent(8);
            for (int i = 0; i < env->lights.count; ++i)
            {
                eLight* light = env->lights[i].get();
                if (!light)
                    continue;
                beginLine();
                // The number is the slot in the environment's list, not a running count: with a
                // null in the second of three slots the lines read [1] and [3].
                os << "[" << i + 1 << "]" << light->getType()->getName() << "  \""
                   << findRelativeAddrOfNode(env, light).c_str() << "\"";
                dumpLightColor(os, light);
                endLine();
            }
            indent(-8);
        }
        // Fog does not depend on lightingConnections. Both the flag and the object are needed, so
        // an environment marked "fogOff" gets no line here.
        if ((env->flags & eEnvironment::HAS_FOG) && env->getFog())
        {
            eFogEnv* fog = env->getFog();
            indent(8);
            beginLine();
            os << "eFogEnv: start = " << fog->start << ", end = " << fog->end << ", color = ";
            writePoint(os, ePoint3(fog->red, fog->green, fog->blue));
            if (fog->density != 1.0f)
                os << ", max = " << fog->density;
            endLine();
            indent(-8);
        }
    }
    if (is(node, eLight::_TypeInfo) && lightingConnections && root)
    {
        indent(8);
        DumpEnvsByLight envs(this, os, static_cast<eLight*>(node));
        // Searches from the dump's root, so only environments in that tree are found, and each
        // light described costs a traversal. A light that no environment holds adds no lines.
        root->traverse(envs);
        indent(-8);
    }
    if (is(node, eZone::_TypeInfo) && dumpActionsOn)
    {
        eZone* zone = static_cast<eZone*>(node);
        // A zone may have no sensor or one of another class; only an eALZoneSensor has the actor
        // class printed here.
        if (eALBox* sensor = zone->getSensor(); sensor && sensor->instanceOf(&eALZoneSensor::_TypeInfo))
        {
            beginLine();
            os << "actor class: '" << static_cast<eALZoneSensor*>(sensor)->actorClass.c_str() << "'";
            endLine();
        }
        dumpActions(os, "enter", zone->enterActions);
        dumpActions(os, "leave", zone->leaveActions);
    }
    if (is(node, eTouchSensor::_TypeInfo) && dumpActionsOn)
    {
        // The names pair with sensor->actions by index, so their order and number must stay in
        // step with that array.
        static const char* const events[4] = {"touch", "untouch", "tavik_stepped_onto", "tavik_stepped_out"};
        eTouchSensor* sensor = static_cast<eTouchSensor*>(node);
        for (int i = 0; i < 4; ++i)
            dumpActions(os, events[i], sensor->actions[i]);
    }
}
