/*
 * Fetching a diagram's bytes is kept apart from building it: readFile, called from begin, postEdit
 * and update, only fills text, and update turns that text into a running diagram once, then steps
 * it. A changed name drops the old diagram and resets made, so the next update builds again.
 */
#include "game/shell/NgDiagramGadget.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"

#include <cmath>

static const ePropDesc s_props[] = {
    ePropDesc::field("_file", PT_STRING, E_OFFSETOF(eNgDiagramGadget, _file)),
    ePropDesc::field("_timeScale", PT_FLOAT, E_OFFSETOF(eNgDiagramGadget, _timeScale)),
};

E_TYPE_IMPL(eNgDiagramGadget, Gadget, 0x7D1A6001, TYPE_CLASS, eNgDiagramGadget::handler, s_props,
            E_COUNTOF(s_props))

eNgDiagramGadget::eNgDiagramGadget()
{
    name = "diagram";
}

eNgDiagramGadget::~eNgDiagramGadget() = default;

void eNgDiagramGadget::readFile()
{
    if (_file == loadedFile)
        return;
    // Recorded before the file is looked for, so a missing file is not looked up again each frame.
    loadedFile = _file;
    runner.clear();
    text.clear();
    haveText = false;
    made = false;
    if (_file.isEmpty() || !eFS::fileExists(_file.c_str()))
        return;
    unsigned int size = 0;
    char* bytes = static_cast<char*>(eFS::loadFile(_file.c_str(), size, 0));
    text.assign(bytes, bytes + size);
    eFS::freeBuffer(bytes);
    haveText = true;
}

void eNgDiagramGadget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    readFile();
}

bool eNgDiagramGadget::postEdit()
{
    readFile();
    return Gadget::postEdit();
}

void eNgDiagramGadget::update(eAnimate* clock)
{
    readFile();
    if (!made)
    {
        // Set whatever the outcome, so a diagram that fails to load is reported once, not every
        // frame.
        made = true;
        loadFailed = !loadedFile.isEmpty() && !haveText;
        if (haveText)
            loadFailed = !runner.loadText(loadedFile, text.data(), text.size());
        else if (loadFailed)
            eNgInteraction::reportMissingFile(loadedFile.c_str());
        text.clear();
        haveText = false;
        runner.start();
    }
    // The clock counts frames of 1/30 s.
    const float dt = clock ? std::fabs(clock->getDelta()) / 30.0f : 0.0f;
    // fabs keeps dt from going negative when the clock runs backwards. A delta of 2 at _timeScale
    // 0.5 steps 1/30 s.
    if (runner.diagram)
        runner.step(dt * _timeScale);
}

void eNgDiagramGadget::end(Actor* a, State* s)
{
    runner.clear();
    // Without this, a later begin with the same _file would return early from readFile and have no
    // text to build from.
    loadedFile = eString();
    text.clear();
    haveText = false;
    made = false;
    Gadget::end(a, s);
}

int eNgDiagramGadget::getStatus(const eString& status, eObject* argument)
{
    if (status == "isLoaded")
        return runner.diagram ? 1 : 0;
    return Gadget::getStatus(status, argument);
}

int eNgDiagramGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("file", int(offsetof(eNgDiagramGadget, _file)), "");
        e->enumAutoFProp3("timeScale", int(offsetof(eNgDiagramGadget, _timeScale)), 1.0f);
        e->enumStatus("isLoaded", nullptr);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}
