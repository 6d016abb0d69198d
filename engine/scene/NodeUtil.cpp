/*
 * Edits and searches node trees through the parent links and child lists, works out a light's
 * world direction, and runs the fix-ups of a loaded tree. The structural tools lean on attachChild
 * taking a child out of its former group, so a move is a single call. Ownership follows the
 * parent's counted reference, which matters whenever a node changes groups.
 */
#include "engine/scene/NodeUtil.h"

#include "engine/anim/IKLimb.h"
#include "engine/core/Matrix.h"
#include "engine/scene/BoneReorder.h"
#include "engine/scene/BoneSplitter.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>

void (*_ConvertNoMaterialToDiffuseTexture)(eNode* root) = nullptr;

void insertNodeAfter(eNode* node, eNode* newNode)
{
    eGroup* parent = node->getParent();
    if (parent)
        parent->attachChild(newNode, parent->indexOfChild(node) + 1);
}

eTransform* insertTransformBefore(eNode* node)
{
    eGroup* parent = node->getParent();
    if (!parent)
        return nullptr;
    // The parent's reference may be the only one, so this handle keeps node alive while it changes
    // groups.
    eRef<eNode> keep(node);
    eTransform* t = new eTransform();
    // With children a, node, b the transform goes in at index 1, ahead of node; moving node under
    // it then leaves a, t, b.
    parent->attachChild(t, parent->indexOfChild(node));
    t->attachChild(node, -1);
    return t;
}

void reattachChildren(eGroup* destination, eGroup* source)
{
    // Index 0 is read each time because the list shrinks with every move. The two groups must
    // differ, or source would never become empty.
    while (source->numChildren() > 0)
        destination->attachChild(source->getIthChild(0), -1);
}

void copyNodeProperties(eNode* destination, eNode* source)
{
    destination->setName(source->getName());
    destination->setAlpha(source->getAlpha());
    // The controller is shared, not cloned: both nodes then hold a reference to the same one.
    destination->setVisCtrl(source->getVisCtrl());
    destination->setVisible(source->isVisible());
    destination->setEnable(source->isEnabled());
    destination->setUpdatable((source->flags & eNode::UPDATABLE) != 0);
    destination->setNoCollisionFlags(source->noCollisionFlags);
}

bool isNodeExternal(eNode* node, eNode* root)
{
    for (eNode* n = node; n; n = n->getParent())
        if (n == root)
            return false;
    return true;
}

eNode* findChildByType(eGroup* group, const eTypeInfo* type)
{
    for (int i = 0; i < group->numChildren(); ++i)
        if (group->getIthChild(i)->instanceOf(type))
            return group->getIthChild(i);
    return nullptr;
}

eLight* findFirstInternalLightInEnvironment(eEnvironment* env)
{
    // isNodeExternal counts the root as internal, so the environment itself has to be excluded
    // separately.
    for (eLight* light : env->lights)
        if (light && !isNodeExternal(light, env) && light != static_cast<eNode*>(env))
            return light;
    return nullptr;
}

ePoint3 getNormalizedWorldLightDirection(eDirectionalLight* light)
{
    eTransform* pt = light->getParentTransform();
    ePoint3 d;
    if (light->target)
    {
        const ePoint3 from = pt ? pt->getPos() : ePoint3(0.0f);
        d = light->target->getPos() - from;
    }
    else
    {
        d = light->direction;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (sq != 0.0f)
            d = d * (1.0f / std::sqrt(sq));
        // Only the parent's rotation is applied, since a direction has no position.
        if (pt)
        {
            ePoint3 r;
            eMatrix4(pt->getRot()).xform43(r, d);
            d = r;
        }
    }
    // The target branch arrives here with its full length: (0, 3, 4) has square 25 and becomes (0,
    // 0.6, 0.8). The zero test avoids a division by zero when the target sits at the starting
    // point.
    const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    if (sq != 0.0f)
        d = d * (1.0f / std::sqrt(sq));
    return d;
}

void postLoadActions(eNode* root)
{
    if (!root)
        return;
    runDirectxBoneSplitter(root);
    sortIKChains(root);
    // stripify takes a group, so a root that is a single node skips this step and still gets the
    // others.
    if (root->instanceOf(&eGroup::_TypeInfo))
        stripify(static_cast<eGroup*>(root));
    runBoneReorder(root);
    if (_ConvertNoMaterialToDiffuseTexture)
        _ConvertNoMaterialToDiffuseTexture(root);
}
