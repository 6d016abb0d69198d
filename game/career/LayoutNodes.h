// Small helpers for screens whose nodes and effects come from a layout
// file: a named node looked up without stopping the game when the layout
// lacks it (layouts are outside data; the screen then leaves that part
// out), the same as a text area, and a named effect of the screen's layout
// played forwards or backwards (an effect the layout lacks plays nothing).
#pragma once

#include "engine/core/Point.h"

class eString;
class eUIArrayArea;
class eUINode;
class eUIRoot;
class eUITextArea;

// The first named node of that name, or null.
eUINode* layoutNode(eUIRoot* screen, const eString& name);
// The named node when it is a text area, or null.
eUITextArea* layoutText(eUIRoot* screen, const eString& name);
void playLayoutEffect(eUIRoot* screen, const eString& effect, bool forward);
bool isLayoutEffectPlaying(eUIRoot* screen, const eString& effect);
// name followed by n in decimal.
eString numberedName(const char* name, int n);

// Adds node to area as a floating cell (position and space as the area's
// floating cells take them) and aligns it inside that cell: its alignment
// point sits on the cell's matching point. A node's alignment anchors it to
// its parent's matching point, and a floating cell places only the node's
// offset, so the offset is taken from the area's point to the cell's.
void addAlignedCell(eUIArrayArea* area, eUINode* node, const ePoint2& pos, const ePoint2& space,
                    int align);
