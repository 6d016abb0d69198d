// Small tools that rearrange and search node trees (the scene loader, the
// preparation tools and gadgets use them), the world direction of a light,
// and postLoadActions: the mesh and skeleton fix-ups every freshly loaded
// tree goes through, always in the same order.
#pragma once

#include "engine/core/Point.h"

class eNode;
class eGroup;
class eTransform;
struct eTypeInfo;
class eEnvironment;
class eLight;
class eDirectionalLight;

// Attaches newNode to node's parent right after node (nothing for a root).
void insertNodeAfter(eNode* node, eNode* newNode);
// Puts a new identity transform in node's place and node under it; null for
// a root.
eTransform* insertTransformBefore(eNode* node);
// Moves every child of source to the end of destination, in order.
void reattachChildren(eGroup* destination, eGroup* source);
// Name, alpha, visibility controller, visible, enabled and updatable bits and
// the no-collision bits.
void copyNodeProperties(eNode* destination, eNode* source);
// False when node lies in root's subtree (root itself included).
bool isNodeExternal(eNode* node, eNode* root);
// The first direct child that is an instance of the class.
eNode* findChildByType(eGroup* group, const eTypeInfo* type);
// The first light of the environment's list that lies in its own subtree.
eLight* findFirstInternalLightInEnvironment(eEnvironment* env);
// The light's direction in the world, of unit length (a zero vector stays).
ePoint3 getNormalizedWorldLightDirection(eDirectionalLight* light);

// Bone splitting, IK chain order, strips, bone order, default materials.
void postLoadActions(eNode* root);

// The default-material pass of the preparation tools, which live above the
// scene tree; unset, that step does nothing.
extern void (*_ConvertNoMaterialToDiffuseTexture)(eNode* root);
