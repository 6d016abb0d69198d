// Animation clips and animation lists.
//
// An eAnimClip is the animation of one character action kept apart from the
// character: per animated node (by name) its transform, visibility and sound
// controllers, and the clip's frame range. Clips are object archives
// (".eclip") shared through the resource factory.
//
// An animation list ("pva" text, read into an ePvaFile) names the clips an
// animated actor is assembled from, the names scripts play them by, optional
// frame sub-ranges, the actor's scale and the model names that clip names
// may be expanded with ("$(Model)").
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eArchive;
class eTextFileReader;

class eAnimClip : public eRefCounter
{
    E_TYPE(eAnimClip)
public:
    struct Element
    {
        eString nodeName;
        eRef<eCtrl<eSRP>> srpCtrl;
        eRef<eCtrl<float>> floatCtrl;
        // The node's sound keys (a sound controller); kept as any counted
        // object, since the sound classes live above the animation code.
        eRef<eRefCounter> soundCtrl;
    };

    eAnimClip() : interval(0.0f, 0.0f) {}
    void serialize(eArchive& ar) override;

    eArray<Element> elements;
    eInterval interval; // the clip's first and last frame
};

extern unsigned int eAnimClip_ClassID;

eArchive& operator<<(eArchive& ar, eAnimClip::Element& e);

// "444444": a frame the list does not give.
const float PVA_NO_FRAME = 444444.0f;

struct AnimTranslation
{
    eString scriptName;
    eString clipName; // without folder and extension; may hold "$(Model)"
    float startFrame = PVA_NO_FRAME;
    float endFrame = PVA_NO_FRAME;
};

class ePvaFile
{
public:
    float scale = 1.0f;
    eArray<eString> models;
    eArray<AnimTranslation> translations;
};

// Fills list from the file at path (below the common path), or from an inline
// name "?clip" (one entry "default"). Malformed lines are fatal with the file
// and line.
void loadPva(ePvaFile& list, const eString& path);
// The same over text already in memory; name is used in messages.
void loadPvaText(ePvaFile& list, const eString& name, const char* text, unsigned int size);
// One entry line: "script | clip [start [end]] [zero|zerox|zeroy|zeroz]".
AnimTranslation parseMotionName(eTextFileReader& reader, char* line);
