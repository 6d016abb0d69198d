// Printing of script values for debugging: the interpreter's print
// instructions hand each value to one of these, which write it to the
// console (in cyan, after a line end) while the log flag is set ("-nolog"
// clears it). Objects print as structured dumps: arrays element by
// element, actors field by field. The print_v* family writes one value as
// a "** " trace line.
//
// PropDumper prints the editable property values of a gadget on request
// ("dumpProps"); MsgDumper is the hook the actor calls for messages
// selected for dumping.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"

class ScriptInstance;
class eMsg;

void printF(float v);
void printI(int v);
void printZ(bool v);
void printT(const eString& s);
void printW(const eStringW& s);
void printV2(const float* v);
void printP2(const float* v);
void printV3(const float* v);
void printV4(const float* v);
void printPl(const float* v);
void printLn(const float* v);
// A quaternion as its axis and its angle in degrees.
void printQ(const float* q);
// Dumps obj and releases the caller's reference to it, printing or not.
void printR(eRefCounter* obj);
void printR(eRefCounter* obj, int indent, eArray<eRefCounter*>& path);
void printNL();

void print_vf(float v);
void print_vi(int v);
void print_vz(bool v);
void print_vs(const eString& s);
void print_vw(const eStringW& s);

// The declared property values of g (member offsets 2 and above).
void dumpProps(Gadget* g);
void MsgDumper_notifyMessage(ScriptInstance* actor, eMsg* msg);

class PropDumper : public Gadget
{
    E_TYPE(PropDumper)
    E_HANDLER(PropDumper)
};

class MsgDumper : public Gadget
{
    E_TYPE(MsgDumper)
};

extern unsigned int PropDumper_ClassID;
extern unsigned int MsgDumper_ClassID;
