#include "engine/script/gadgets/ScriptPackage.h"

#include "engine/app/Registration.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/BackSender.h"
#include "engine/script/gadgets/MathHelpers.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/StateDumper.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/vm/ValuePrint.h"
#include "engine/script/classes/When.h"

// Defined with their classes, whose headers do not all name them.
extern unsigned int Anim_ClassID;
extern unsigned int AnimDumper_ClassID;
extern unsigned int eCollisionSphere_ClassID;
extern unsigned int eCollisionCylinder_ClassID;
extern unsigned int eCollisionMesh_ClassID;
extern unsigned int eTurnCollisionOff_ClassID;

namespace
{
void registerOnce(const char* name, Gadget* g)
{
    if (theStaticPool.findGadget(name) < 0)
        theStaticPool.registerGadget(name, g);
}

// The script package's global gadgets join the engine's registration (the
// maths helpers take their slot among the engine's own, before these).
void registerAll() { sulRegistration(); }

// Still true before the first sulRegistration of the program.
struct ScriptPackageState
{
    bool firstCall = true;
};
ScriptPackageState g_scriptPackage;
} // namespace

void installScriptPackage()
{
    thePackageHooks.sulRegistration = registerAll;
}

int sulRegistration()
{
    // A pool emptied since the first call (tests do it) gets the gadgets
    // back; a pool that holds them is left alone.
    registerOnce("key", &theKey);
    registerOnce("rnd", &theRnd);
    if (!g_scriptPackage.firstCall)
        return 0;
    g_scriptPackage.firstCall = false;
    unsigned int sum = Actor_ClassID + State_ClassID + When_ClassID + Gadget_ClassID + Key_ClassID + Rnd_ClassID +
                       Anim_ClassID + Timer_ClassID + Float_ClassID + SessionFloat_ClassID + CommitableFloat_ClassID +
                       AnimDumper_ClassID + StateDumper_ClassID + MsgDumper_ClassID + PropDumper_ClassID +
                       eCollisionSphere_ClassID + eCollisionCylinder_ClassID + eCollisionMesh_ClassID +
                       eTurnCollisionOff_ClassID + eIntArray_ClassID + eBackSender_ClassID;
    return int(sum);
}

void registerMathGadget() { registerOnce("math", &theMath); }
