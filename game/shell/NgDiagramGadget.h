// eNgDiagramGadget: runs a flow diagram inside a level. A script declares
// the gadget and names the ".vfd" file ("file"); while the gadget's state
// is active, every frame updates the diagram's nodes with the frame's time
// in seconds (times "timeScale") and then delivers the events they fired.
// The diagram loads, restarts and launches on the first update after the
// file name is set or changed, so a level property file may set or change
// both fields after the actors have begun.
#pragma once

#include "engine/core/Gadget.h"
#include "game/shell/NgObject.h"

class eNgDiagramGadget : public Gadget
{
    E_TYPE(eNgDiagramGadget)
    E_HANDLER(eNgDiagramGadget)
public:
    eNgDiagramGadget();
    ~eNgDiagramGadget() override;

    void update(eAnimate* clock) override;
    void end(Actor* actor, State* state) override;
    // Whether the diagram of the current file name loaded.
    int getStatus(const eString& name, eObject* argument) override;

    eString _file;
    float _timeScale = 1.0f;
    eString loadedFile;
    bool loadFailed = false;
    eNgDiagramRunner runner;
};

extern unsigned int eNgDiagramGadget_ClassID;
