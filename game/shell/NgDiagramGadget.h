// eNgDiagramGadget: runs a flow diagram inside a level. A script declares
// the gadget and names the ".vfd" file ("file"); while the gadget's state
// is active, every frame updates the diagram's nodes with the frame's time
// in seconds (times "timeScale") and then delivers the events they fired.
// The diagram restarts and launches on the first update after the file
// name is set or changed, so a level property file may set or change both
// fields after the actors have begun.
//
// The file itself is read while the level loads: when the gadget begins
// with a name, and when a level property file sets one (the loader
// post-edits the gadget), so that no diagram comes from the disc in the
// middle of play. Its bytes wait for that first update, which makes the
// diagram and reports what is wrong with it; a name the file system does
// not know is reported then too. A name a script sets while the level
// runs is read at the next update.
#pragma once

#include "engine/core/Gadget.h"
#include "game/shell/NgObject.h"

#include <vector>

class eNgDiagramGadget : public Gadget
{
    E_TYPE(eNgDiagramGadget)
    E_HANDLER(eNgDiagramGadget)
public:
    eNgDiagramGadget();
    ~eNgDiagramGadget() override;

    void begin(Actor* actor, State* state) override;
    // After a property file set the fields: reads the file they name.
    bool postEdit() override;
    void update(eAnimate* clock) override;
    void end(Actor* actor, State* state) override;
    // Whether the diagram of the current file name loaded.
    int getStatus(const eString& name, eObject* argument) override;

    eString _file;
    float _timeScale = 1.0f;
    eString loadedFile;        // the name read last
    std::vector<char> text;    // its bytes, until the diagram is made
    bool haveText = false;     // the file was there when it was read
    bool made = false;         // the diagram of loadedFile was made and started
    bool loadFailed = false;
    eNgDiagramRunner runner;

private:
    // Reads the file of _file unless it is the one read last.
    void readFile();
};

extern unsigned int eNgDiagramGadget_ClassID;
