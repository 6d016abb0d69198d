// Occlusion by a UI picture. A screen that shows a picture over the whole
// screen, opaque and unfaded (the contest hub's event map, a full-screen
// menu background), hides everything drawn before it in the frame: the 3-D
// level, the post-process and the screens under it. At the start of the
// scene's passes the drawer's screens are looked through, without drawing,
// for the last such picture; when there is one, the graphics processor
// leaves out every draw until that picture draws (it still takes every
// state change), so the frame is the same byte for byte for far less pixel
// work. A picture counts only when nothing of what lies under it can show:
// not turned, not cropped, blend exactly 1 down to the screen, one map of
// a plain bitmap whose every texel has alpha 255, no alpha test.
//
// "-nocover" switches the look-up off: every frame is then drawn in full,
// which is how the frames are shown to be the same.
#pragma once

#include "engine/core/Point.h"

class eMaterial;
class eUIImage;
class eUINode;

struct UICoverStats
{
    int framesCovered = 0; // scene passes that began covered
    int coversMissed = 0;  // of them, passes whose picture never drew
};

void setUICoverEnabled(bool on);
UICoverStats getUICoverStats();

// True when every pixel the material draws has alpha 255 whatever lies
// under it, so a blend with the frame gives the source alone.
bool isMaterialOpaque(eMaterial* material);
// True when the picture, drawn in the clip (in its own space) and with the
// blend its parent passes, covers the whole screen opaquely.
bool imageCoversScreen(eUIImage* image, const ePoint4& clip, float blend);
// The clip a node draws its content with, from the clip its parent gives
// it: eUINode::draw's own computation.
ePoint4 uiContentClip(eUINode* node, const ePoint4& clip);
// Walks node's subtree in drawing order as eUINode::draw would draw it and
// sets cover to the last covering picture met; nodes of other kinds than
// plain areas and pictures are not looked into.
void findCoverIn(eUINode* node, const ePoint4& clip, float blend, eUIImage*& cover);

// eUIImage::drawContent, before the picture draws: the draws left out
// until the cover are kept again from here on.
void uiCoverDrawing(const eUIImage* image);

// Installs the scene's hooks (see engine/scene/SceneCover.h).
void installUICover();
