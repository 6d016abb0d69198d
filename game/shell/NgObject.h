// Flow diagrams: small graphs of node objects joined output to input, kept
// in ".vfd" XML files. eNgObject is a node: a reflected, counted object whose
// property table declares its fields, its inputs (methods events call) and
// its outputs (eNgOutput members whose connections are events posted to
// theNgEventSys when they fire). eNgInteraction is a diagram: it owns its
// nodes in file order and passes restart, launch and update on to each.
//
// The expected use: restart puts every node into its initial state, launch
// lets starters fire and auto-start timers run, update(dt) runs every frame
// with the elapsed seconds, and theNgEventSys.update delivers the events the
// nodes fired (eNgDiagramRunner below does all four for one diagram).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eXmlNode;
class eNgQuestion;
class eNgExit;
class eNgExternalSend;

class eNgObject : public eRefCounter
{
    E_TYPE(eNgObject)
public:
    eNgObject();
    // Takes the node's pending events with it: the event queue does not
    // count its targets.
    ~eNgObject() override;

    virtual void restart() {}
    virtual void launch() {}
    virtual void update(float) {}
    virtual void preFieldChange(const void*) {}
    virtual void postFieldChange(const void*) {}
    virtual const eString& getName() const { return _name; }
    virtual void setName(const eString& n) { _name = n; }
    // For an editor or a debug view: a one-line description and a title.
    virtual eStringW formatLongDesc();
    virtual eStringW formatTitle();
    // Whether a property (typically an output) is in use.
    virtual bool isFeatureActive(const ePropDesc*) { return true; }

    eString _name;
};

class eNgAnimatable : public eNgObject
{
    E_TYPE(eNgAnimatable)
public:
    virtual void start() { _isRunning = true; }
    virtual void pause() { _isRunning = false; }
    virtual void stop() { _isRunning = false; }
    void restart() override { stop(); }
    void launch() override
    {
        if (_isAutoStart)
            start();
    }

    bool _isRunning = false;
    bool _isAutoStart = false;
};

// What shows questions and carries out exits and external messages: an
// object outside the diagram system, installed by the game.
class eINgTalking
{
public:
    // -1 while no answer is chosen, -2 when the player cancelled, else the
    // answer 0 to 6.
    virtual int ask(eNgQuestion* question) = 0;
    virtual void exit(eNgExit* node) = 0;
    virtual void sendMessage(eNgExternalSend* node) = 0;

protected:
    ~eINgTalking() = default;
};

// An optional observer of a diagram load.
class eIDiagramReader
{
public:
    virtual void objectCreated(eXmlNode* node, eNgObject* object) = 0;
    virtual void eventConnected(eXmlNode* node, int sourceIdx, int targetIdx, const ePropDesc* outputDesc,
                                eNgOutput* output, eNgLink* link, const ePropDesc* inputDesc) = 0;

protected:
    ~eIDiagramReader() = default;
};

class eNgInteraction : public eNgObject
{
    E_TYPE(eNgInteraction)
public:
    eNgInteraction();
    ~eNgInteraction() override;

    // The asset loader: a diagram read from the file, or null.
    static eRef<eRefCounter> load(eString path, const eTypeInfo* type);
    // Reads a ".vfd" file into this diagram; false when the file cannot be
    // parsed, an element is wrong or an object cannot be made. Bad events are
    // skipped with a warning.
    bool loadXmlDoc(const char* path, eIDiagramReader* reader);
    // The same over a document in memory (path names it in messages).
    bool loadXmlText(const char* path, const void* data, size_t size, eIDiagramReader* reader);
    // What a load says of a file that is not on the disc.
    static void reportMissingFile(const char* path);
    const eString& getFileName() const { return _fileName; }

    void restart() override;
    void launch() override;
    void update(float dt) override;

    eArray<eRef<eRefCounter>> _objects;
    eString _fileName;

private:
    bool readTree(const char* path, eXmlNode* root, eIDiagramReader* reader);
};

// Registers the diagram file type once ("Visual Flow Diagram", "*.vfd");
// later calls do nothing. The start-up stage vfdRegistration runs it.
void registerFlowDiagrams();
void installFlowDiagrams();

// The game's own runner of a diagram: makes it from its file's bytes,
// restarts and launches it, and every frame updates its nodes and then
// delivers the events that are due. A level's diagram runs through one of
// these (eNgDiagramGadget).
class eNgDiagramRunner
{
public:
    // Makes the diagram from a file's bytes, read earlier (path names it).
    bool loadText(const eString& path, const void* data, size_t size);
    void start();
    void step(float dt);
    void clear() { diagram = nullptr; }
    eRef<eNgInteraction> diagram;
};

extern unsigned int eNgObject_ClassID;
extern unsigned int eNgAnimatable_ClassID;
extern unsigned int eNgInteraction_ClassID;
