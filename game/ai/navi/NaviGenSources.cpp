// The level's marked geometry for navigation generation: triangle meshes
// named "naviMesh*" (merged into one soup, detached from the scene), jump
// points "JumpPoint*" and "springTrunk2" actors paired with their ".Target"
// nodes, and the placing of those links onto the generated meshes.
#include "game/ai/navi/NaviWorld.h"

#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "game/shell/LevelList.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstring>
#include <ostream>

namespace
{
// Works in two phases. collectSourceMeshes walks the scene with the traverse action below, pairs
// the start nodes with their targets, and merges the meshes while recording surface and origin per
// triangle. configureSprings takes the resulting links once the navigation meshes exist, snaps
// both ends onto them through moveSpringPtToBoundary and stores each link with the mesh it starts
// on. A link that fails either phase is dropped, at most with a warning.
constexpr const char MESH_PREFIX[] = "naviMesh";
constexpr const char JUMP_POINT_PREFIX[] = "JumpPoint";
constexpr const char SPRING_START_CLASS[] = "springTrunk2";
constexpr const char SPRING_TARGET_SUFFIX[] = ".Target";
constexpr int MAX_SOURCE_MESHES = 256;

// Welding needs an index list: a plain triangle list gets the identity one.
void ensureIndexed(eGeoSet* g)
{
    if (!g || g->getIndexArray() || g->getStripLength())
        return;
    const int n = g->getNumVerts();
    // The indices are 16-bit, so a longer list would wrap around in the cast below.
    if (n > 0xFFFF)
        theNaviWorld.error("Too many verts in all source meshes: %i (MAX_SOURCE_VERTS = %i).", n, 4096);
    eIndexArray* idx = new eIndexArray(n);
    for (int i = 0; i < n; ++i)
        idx->items[i] = (unsigned short)i;
    g->setIndexArray(idx);
}
} // namespace

// The scene walk that finds the sources, the link candidates and targets.
class eNaviMeshCollectSourceMeshes : public eTraverseAction
{
public:
    eNaviMeshCollectSourceMeshes(eArray<eTriMesh*>* meshes, eArray<eNaviSpring>* springs)
        : _meshes(meshes), _springs(springs)
    {
    }

    // Only sorts nodes into lists. Pairing has to wait until the walk is over, since a target may
    // come after its start node.
    int action(eNode* node) override
    {
        if (node->getType() == &Actor::_TypeInfo)
        {
            Actor* a = static_cast<Actor*>(node);
            // An actor archived with the level names its script by path, and
            // the proxies' upload compiles it later in the load; its class
            // is asked for here, so it is compiled now (the upload then
            // finds it loaded).
            if (!a->script && !a->scriptPath.isEmpty())
                a->reloadScript();
            if (a->isKindOf(SPRING_START_CLASS))
                _candidates.add(node);
            // An actor ends here whether it matched or not, so its name is not tested against the
            // prefixes below.
            return SKIP;
        }
        const bool transform = node->instanceOf(&eTransform::_TypeInfo);
        // The suffix is tested before the prefix: "JumpPoint3.Target" fits both and must become a
        // target, not another start.
        if (transform && striends(node->name.c_str(), SPRING_TARGET_SUFFIX))
            _targets.add(node);
        else if (transform && node->name.startsWith(JUMP_POINT_PREFIX))
            _candidates.add(node);
        else if (node->instanceOf(&eTriMesh::_TypeInfo) && node->name.istartsWith(MESH_PREFIX))
            _meshes->add(static_cast<eTriMesh*>(node));
        return CONTINUE;
    }

    // Compares the whole name, case included, and returns the first match. Null means that the
    // caller makes no link; the warning is printed in multiplayer mode only.
    eTransform* findSpringTarget(const eString& name)
    {
        for (eNode* t : _targets)
            if (t->name.length() == name.length() && std::strcmp(t->name.c_str(), name.c_str()) == 0)
                return static_cast<eTransform*>(t);
        if (theGame.isMPMode())
        {
            if (!_blankLinePrinted)
                logStream() << "\n";
            _blankLinePrinted = true;
            logStream() << ered << "WARNING: JumpPointTarget/SpringTarget '" << name.c_str() << "' not found.\n"
                        << enormal;
        }
        return nullptr;
    }

    void addSpring(const eString& name, const ePoint3& start, const ePoint3& target, eWaypointJump kind)
    {
        eNaviSpring s{};
        s._name = name;
        s._fromPt = start;
        s._toPt = target;
        s._jump = kind;
        // The indices stay -1 until configureSprings has found the triangles under both ends.
        s._toMesh = s._toTri = s._fromTri = -1;
        _springs->add(s);
    }

    eArray<eTriMesh*>* _meshes;
    eArray<eNaviSpring>* _springs;
    eArray<eNode*> _candidates;
    eArray<eNode*> _targets;
    bool _blankLinePrinted = false;
};

// Returns the number of source meshes. Without a scene it returns 0 and leaves all outputs alone;
// without any marked mesh, merged is not set, though links may still have been added.
int eNaviWorld::collectSourceMeshes(eRef<eTriMesh>& merged, eArray<unsigned char>& surfaces,
                                    eArray<unsigned char>& origins, eArray<eString>& names,
                                    eArray<eNaviSpring>& springs)
{
    eArray<eTriMesh*> meshes;
    eNaviMeshCollectSourceMeshes collect(&meshes, &springs);
    eScene* scene = eScene::current();
    if (!scene)
        return 0;
    scene->traverse(collect);
    // A node "JumpPoint3" looks for "JumpPoint3.Target". Actors become springs, plain transforms
    // become jumps.
    for (eNode* c : collect._candidates)
        if (eTransform* target = collect.findSpringTarget(c->name + SPRING_TARGET_SUFFIX))
        {
            const eWaypointJump kind = c->instanceOf(&Actor::_TypeInfo) ? WAYPOINT_SPRING : WAYPOINT_JUMP;
            collect.addSpring(c->name, static_cast<eTransform*>(c)->getPos(), target->getPos(), kind);
        }
    // Origins are 8-bit: more sources would share numbers.
    if (meshes.count > MAX_SOURCE_MESHES)
        theNaviWorld.error("Too many navi source meshes (%i, max %i).", meshes.count, MAX_SOURCE_MESHES);
    for (eTriMesh* m : meshes)
    {
        // The list holds plain pointers, so this reference keeps the mesh alive once detach below
        // takes it out of the scene.
        eRef<eTriMesh> keep = m;
        const eMaterial* material = m->getMaterial();
        const unsigned char surface = material ? (unsigned char)(material->physicProp.surface & 0xFF) : 0;
        // Counted before the merge, because the first mesh's geometry grows with each one added.
        // The entries follow merge order: after a mesh of 10 triangles, one of 4 fills entries 10
        // to 13.
        const int n = m->getGeoSet() ? m->getGeoSet()->computeNumTris() : 0;
        for (int i = 0; i < n; ++i)
        {
            surfaces.add(surface);
            // The mesh's name is added after this loop, so the count is already the index the name
            // will get.
            origins.add((unsigned char)names.count);
        }
        names.add(m->name);
        // Transform and index list are settled before the merge, while the mesh still has both to
        // itself.
        m->resetXform();
        ensureIndexed(m->getGeoSet());
        // The first mesh itself becomes the soup and the others are added to its geometry. If it
        // has none, it takes over the geometry of the next mesh that does.
        if (!merged)
            merged = m;
        else if (m->getGeoSet() && merged->getGeoSet())
            merged->getGeoSet()->add(m->getGeoSet());
        else if (m->getGeoSet())
            merged->setGeoSet(m->getGeoSet());
        // Detaching is done here and not in the walk, which would otherwise change the scene while
        // traversing it.
        m->detach();
    }
    return meshes.count;
}

bool eNaviWorld::moveSpringPtToBoundary(eNaviInfo& info, ePoint3& pt, bool& blankLinePrinted, const eString& name,
                                        eWaypointJump kind, bool isTarget)
{
    ePoint3 clamped;
    info = moveToBoundary(clamped, pt, true, false);
    const float dxy = dist2D(clamped, pt);
    const float dz = clamped.z - pt.z;
    // The point must already lie over or under the mesh; only its height is corrected. A point 150
    // above the surface is set down on it, one 250 above is refused. On failure pt keeps its
    // value.
    if (info._mesh && dxy <= 0.001f && std::fabs(dz) <= 200.0f)
    {
        pt = clamped;
        return true;
    }
    if (!blankLinePrinted)
        logStream() << "\n";
    // The flag belongs to the caller, so one blank line precedes the warnings of a whole run.
    blankLinePrinted = true;
    char label[300];
    const char* n = name.c_str();
    // The start format uses just the name; printf-style functions ignore the surplus suffix
    // argument. A long name is cut to fit the label.
    if (kind == WAYPOINT_JUMP)
        std::snprintf(label, sizeof label, isTarget ? "JumpTarget '%s%s'" : "JumpPoint '%s'", n, SPRING_TARGET_SUFFIX);
    else if (kind == WAYPOINT_SPRING)
        std::snprintf(label, sizeof label, isTarget ? "SpringTarget '%s%s'" : "SpringStart '%s'", n,
                      SPRING_TARGET_SUFFIX);
    else
        std::snprintf(label, sizeof label, isTarget ? "TeleporterTarget of '%s'" : "TeleporterStart '%s'", n);
    logStream() << ered;
    // The horizontal message also covers the case where no mesh was found, so the height is blamed
    // only when the position fits.
    if (!info._mesh || dxy > 0.001f)
        warningf("%s outside naviMesh (dxy=%.3f, max=%.3f).\n", label, double(dxy), 0.001);
    else
        warningf("%s outside naviMesh (dz=%.1f, max=%.1f).\n", label, double(dz), 200.0);
    logStream() << enormal;
    return false;
}

void eNaviWorld::configureSprings(const eArray<eNaviSpring>& springs)
{
    _numNaviTables = MAX_NAVI_TABLES;
    bool blankLinePrinted = false;
    for (const eNaviSpring& s : springs)
    {
        // The incoming list is const and keeps the designer's positions; the snapped points and
        // indices go into the copy.
        eNaviSpring copy = s;
        eNaviInfo from, to;
        const eWaypointJump kind = eWaypointJump(copy._jump);
        // When the start fails, the target is not tested, so a link gives at most one warning.
        if (!moveSpringPtToBoundary(from, copy._fromPt, blankLinePrinted, copy._name, kind, false))
            continue;
        if (!moveSpringPtToBoundary(to, copy._toPt, blankLinePrinted, copy._name, kind, true))
            continue;
        copy._toMesh = to._mesh->meshIdx;
        copy._toTri = to._triId;
        copy._fromTri = from._triId;
        // The link is stored with the mesh it starts on, which is why it records a mesh index for
        // the target but none for the start.
        from._mesh->_springs.add(copy);
    }
}
