// Small helpers for screens whose nodes and effects come from a layout
// file: a named node looked up without stopping the game when the layout
// lacks it (layouts are outside data; the screen then leaves that part
// out), the same as a text area, and a named effect of the screen's layout
// played forwards or backwards (an effect the layout lacks plays nothing).
#pragma once

class eString;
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
