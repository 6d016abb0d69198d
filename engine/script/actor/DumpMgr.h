// Developer diagnostics of actors: wildcard masks, given as options, choose
// which actors report their messages, state changes and animation; an
// actor's text dump; the grouped listing of live actors after a level load.
// None of it changes what the game does.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <iosfwd>

class Actor;
class eGroup;

struct eDumpMask
{
    enum
    {
        ACTOR_NAME = 0,
        SCRIPT_NAME = 1,
        CLASS_NAME = 2
    };
    int kind;
    eString pattern; // lower case
};

extern const char* const theDumpMaskAsString[3];

class eDumpMaskSet
{
public:
    // Replaces the set from text: pieces separated by ';'; a piece in double
    // quotes names an actor, one holding ".def" a script file, any other a
    // script class. Each mask is printed as it is made.
    void reparse(const char* text);
    bool match(Actor* actor) const;

    eArray<eDumpMask> masks;
};

// Marks its actor as animation-dumped; its per-frame hook writes nothing.
class AnimDumper : public Gadget
{
    E_TYPE(AnimDumper)
    E_HANDLER(AnimDumper)
public:
    void postUpdate() {}

    eArray<int> values;
    eString dumperName;
    bool perFrameLog = false;
};
Gadget* factoryAnimDumper();

class eDumpMgr
{
public:
    void setSDMask(const char* text) { stateMasks.reparse(text); }
    void setADMask(const char* text) { animMasks.reparse(text); }
    // "mask:excluded;names" or only a mask.
    void setMDMask(const char* text);
    bool canShowMDMessage(const char* name) const;
    // "-md=", "-sd=", "-ad=", "-eds", "-dds", "-edn", "-ddn"; false for
    // other options.
    bool parseOption(const eString& option);

    void beginAll(eGroup* root);
    // Sets every actor's dump switches from the masks.
    void retraverseScene();
    void restartAll();
    void endAll();

    eDumpMaskSet stateMasks;
    eDumpMaskSet messageMasks;
    eDumpMaskSet animMasks;
    eArray<eString> hiddenMessages;
    eGroup* root = nullptr;
    eArray<eRef<Gadget>> animDumpers;

private:
    void visit(Actor* actor);
};

extern eDumpMgr theDumpMgr;

// The grouped listing of theActors.
void dumpTheActors();
void finishDumpFrame();
