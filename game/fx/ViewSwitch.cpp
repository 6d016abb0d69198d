/*
 * Sorts an actor's meshes into pairs of groups and draws one group of each pair per view. begin
 * takes the player's index from the actor's name and hands the tree to install, which traverses it
 * with InstallTA and, if no group matched a prefix, twice with one CloneTA. Both actions put a new
 * eViewSwitch first in a group and move meshes beneath it. At draw time innerDraw compares the
 * index stored in the switch with the static eStaticSwitch::_childIndex, so nothing in the tree
 * changes between views.
 */
#include "game/fx/ViewSwitch.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Property.h"
#include "game/shell/LevelList.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cstring>

E_TYPE_IMPL(eViewSwitch, eGroup, 0x88888899, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eInstallViewSwitch, Gadget, 0xca3e7a46, TYPE_CLASS, &eInstallViewSwitch::handler, nullptr, 0)

namespace
{

// Compares only as many characters as the prefix has, and case counts. An empty prefix compares
// none and so matches every name.
bool startsWith(const eString& name, const eString& prefix)
{
    return std::strncmp(name.c_str(), prefix.c_str(), size_t(prefix.length())) == 0;
}

bool isMesh(eNode* n)
{
    return n->instanceOf(&eTriMesh::_TypeInfo);
}

// Shadow meshes draw in every view: they are neither moved nor ghosted.
bool isRenderableMesh(eNode* n)
{
    return isMesh(n) && !startsWith(n->getName(), "+shadow") && !startsWith(n->getName(), "+smycz_shadow");
}

// Puts a new switch with its two groups first under group.
void insertSwitch(eGroup* group, int viewportIndex, eGroup*& g1, eGroup*& g2)
{
    // The order of the two attachments matters: innerDraw picks the groups by number, 0 for g1 and
    // 1 for g2, and never by name.
    g1 = new eGroup();
    g1->setName("g1");
    g2 = new eGroup();
    g2->setName("g2");
    eViewSwitch* sw = new eViewSwitch();
    sw->setName("eViewSwitch");
    sw->attachChild(g1, -1);
    sw->attachChild(g2, -1);
    sw->setViewportIndex(viewportIndex);
    group->attachChild(sw, 0);
}

// The children of a group other than the switch just put first, as they
// stand before any is moved.
eArray<eRef<eNode>> otherChildren(eGroup* group)
{
    // Moving a mesh takes it out of the group's child list, so a loop by index over the live list
    // would step over its neighbour. The references also hold each node during its move.
    eArray<eRef<eNode>> out;
    for (int i = 1; i < group->numChildren(); ++i)
        out.add(eRef<eNode>(group->getIthChild(i)));
    return out;
}

class InstallTA : public eTraverseAction
{
public:
    InstallTA(const eString& p1, const eString& p2, int index) : prefix1(p1), prefix2(p2), viewportIndex(index) {}

    int action(eNode* node) override
    {
        // The traversal goes on into the children of a group just changed and meets the new switch
        // there. Without this stop, g1 and g2 would hold prefixed meshes themselves and get
        // switches of their own, again and again.
        if (node->instanceOf(&eViewSwitch::_TypeInfo))
            return SKIP;
        if (!node->instanceOf(&eGroup::_TypeInfo))
            return CONTINUE;
        eGroup* group = static_cast<eGroup*>(node);
        bool prefixed = false;
        for (int i = 0; i < group->numChildren() && !prefixed; ++i)
        {
            eNode* c = group->getIthChild(i);
            prefixed = isMesh(c) && (startsWith(c->getName(), prefix1) || startsWith(c->getName(), prefix2));
        }
        if (!prefixed)
            return CONTINUE;
        eGroup *g1, *g2;
        insertSwitch(group, viewportIndex, g1, g2);
        // Other nodes, and meshes with neither prefix, stay directly under the group and so draw
        // in every view. A name that fits both prefixes goes to g1, since prefix1 is tested first.
        for (eRef<eNode>& c : otherChildren(group))
        {
            if (!isMesh(c.get()))
                continue;
            if (startsWith(c->getName(), prefix1))
                g1->attachChild(c.get(), -1);
            else if (startsWith(c->getName(), prefix2))
                g2->attachChild(c.get(), -1);
        }
        ++count;
        return CONTINUE;
    }

    eString prefix1, prefix2;
    int viewportIndex;
    int count = 0;
};

class CloneTA : public eTraverseAction
{
public:
    CloneTA(int index, const eString& ghostTexture) : viewportIndex(index), ghostTextureName(ghostTexture) {}

    int action(eNode* node) override
    {
        if (firstPass)
        {
            // The ghost copies keep referring to the same transforms (and
            // bones), not to copies of them.
            if (node->instanceOf(&eTransform::_TypeInfo))
                cloner.addInstance(node, node);
            return CONTINUE;
        }
        if (node->instanceOf(&eViewSwitch::_TypeInfo))
            return SKIP;
        if (!node->instanceOf(&eGroup::_TypeInfo))
            return CONTINUE;
        eGroup* group = static_cast<eGroup*>(node);
        bool renderable = false;
        for (int i = 0; i < group->numChildren() && !renderable; ++i)
            renderable = isRenderableMesh(group->getIthChild(i));
        if (!renderable)
            return CONTINUE;
        // Made at the first group that needs it and then shared by every copy, so a tree without
        // renderable meshes never creates the material.
        if (!ghost)
            ghost = createMaterial(ghostTextureName.c_str(), eMaterial::TM_BLEND, eTexture::REPEAT, false);
        eGroup *g1, *g2;
        insertSwitch(group, viewportIndex, g1, g2);
        for (eRef<eNode>& c : otherChildren(group))
        {
            if (!isRenderableMesh(c.get()))
                continue;
            // The original keeps its material and moves to g1; only the copy in g2 gets the ghost
            // material.
            eTriMesh* copy = static_cast<eTriMesh*>(cloner.cloneObject(c.get()));
            copy->setMaterial(ghost.get());
            g1->attachChild(c.get(), -1);
            g2->attachChild(copy, -1);
        }
        return CONTINUE;
    }

    int viewportIndex;
    eCloner cloner;
    bool firstPass = true;
    eRef<eMaterial> ghost;
    eString ghostTextureName;
};

} // namespace

// ---------------------------------------------------------------------------
// eViewSwitch

eViewSwitch::eViewSwitch() : viewportIndex(0) {}

// The base constructor deals with the group part; the index is carried over here, so a cloned
// switch stays tied to the same player.
eViewSwitch::eViewSwitch(eViewSwitch& source, eCloner& cloner)
    : eGroup(source, cloner), viewportIndex(source.viewportIndex)
{
}

eViewSwitch::~eViewSwitch() = default;

eObject* eViewSwitch::clone(eCloner& cloner)
{
    return new eViewSwitch(*this, cloner);
}

void eViewSwitch::innerDraw(eDrawContext* dc)
{
    int index = 0;
    if (theGame.isMPMode())
        index = viewportIndex == eStaticSwitch::_childIndex ? 0 : 1;
    eNode* c = getIthChild(index);
    // All bits of passMask must be set in the child's flags, not just some: flags 5 with mask 6
    // leave 4, which is not 6, and the child is passed over.
    if (c && (c->flags & dc->passMask) == dc->passMask)
        c->outerDraw(dc);
}

// ---------------------------------------------------------------------------
// eInstallViewSwitch

eInstallViewSwitch::eInstallViewSwitch() = default;

eInstallViewSwitch::~eInstallViewSwitch() = default;

int eInstallViewSwitch::install(eNode* root, int viewportIndex)
{
    InstallTA install(prefix1, prefix2, viewportIndex);
    root->traverse(install);
    if (install.count == 0)
    {
        // One CloneTA must make both passes, because its cloner carries the transforms registered
        // in the first into the second. They have to be known before any mesh is cloned, wherever
        // they stand in the tree.
        CloneTA ghost(viewportIndex, defaultGhostTextureName);
        root->traverse(ghost);
        ghost.firstPass = false;
        root->traverse(ghost);
    }
    return install.count;
}

void eInstallViewSwitch::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!a)
        return;
    // Only the last character counts: "train2" and "train12" both give 1, while "train1", "train"
    // and an empty name give 0.
    const eString n = a->getName();
    const int index = n.length() > 0 && n[n.length() - 1] == '2' ? 1 : 0;
    install(a, index);
}

// Answers "enum" by listing the three strings with their defaults, then passes this and every
// other message on to eObject::handler.
int eInstallViewSwitch::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("prefix1", E_OFFSETOF(eInstallViewSwitch, prefix1),
                          "<unspecified prop eInstallViewSwitch.prefix1>");
        e->enumAutoSProp3("prefix2", E_OFFSETOF(eInstallViewSwitch, prefix2),
                          "<unspecified prop eInstallViewSwitch.prefix2>");
        e->enumAutoSProp3("defaultGhostTextureName", E_OFFSETOF(eInstallViewSwitch, defaultGhostTextureName),
                          "gpObjects\\parowoz_2\\textures\\mp_ghost.tga");
    }
    return eObject::handler(self, msg);
}
