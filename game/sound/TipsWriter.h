// eTipsWriter: a hint on a panel in the 2-D overlay: a speaking head and a
// three-piece background (left end, stretched centre, right end) with up to
// three centred lines, opening by growing from nothing and closing by
// shrinking over ten frames. A voiced hint is said by the actor's eSpeaking.
// The helmet variant moves the panel, swaps the head and left end for a
// mirrored end piece and puts the text of tag "22" in front of the hint.
//
// The panel is built once, by the scene's first hint gadget, under the
// overlay's "OrthoNode" and found there by name by the others; the three
// text fields are shared by all hint gadgets, the last one destroyed frees
// them.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/sound/TagCheckerInterface.h"

class eNode;
class eSpeaking;
class eTextField;
class eTransform;
class eTriMesh;

class eTipsWriter : public eTagCheckerInterface
{
    E_TYPE(eTipsWriter)
    E_HANDLER(eTipsWriter)
public:
    eTipsWriter();
    ~eTipsWriter() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;
    // A hint's "setText" speaks a voiced tag.
    bool speaksTag(const eString& messageName) const override;

    // Lays text out in the three shared fields.
    void setupTextfields();
    void show();
    void setText(const eString& t);

    bool isHelmetTip;
    eStringW text;
    int animState; // 0 still, 1 opening, 2 closing
    float animTime;
    bool isVoiced;
    float panelWidth;
    float panelHeight;
    eNode* orthoNode; // not counted
    eRef<eTriMesh> leftPiece, leftHelmetPiece, centrePiece, rightPiece, headPiece;
    eRef<eTransform> rootXform, leftXform, rightXform, centreXform, headXform;
    eSpeaking* speaking;

    static eRef<eTextField> textFields[3];
    static int instanceCount;
};

extern unsigned int eTipsWriter_ClassID;
