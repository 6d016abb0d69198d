/*
 * Builds diagrams from XML and drives them. Both load paths, from disc and from memory, end in
 * readTree, which first creates the nodes and then links outputs to inputs by the nodes' positions
 * in the file. A running diagram forwards restart, launch and update to its nodes in that same
 * order. The runner adds the last step, updating theNgEventSys after the nodes so that the events
 * they post get delivered.
 */
#include "game/shell/NgObject.h"

#include "engine/app/Registration.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/NgEventSys.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/core/XmlDocument.h"
#include "game/shell/NgNodes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

static const ePropDesc s_objectProps[] = {
    ePropDesc::field("_name", PT_STRING, E_OFFSETOF(eNgObject, _name)),
};
// The methods behind these inputs are virtual, so the "stop" input of a timer runs eNgTimer::stop,
// which also reloads its tick count.
static const ePropDesc s_animatableProps[] = {
    ePropDesc::field("_isAutoStart", PT_BOOL, E_OFFSETOF(eNgAnimatable, _isAutoStart)),
    ePropDesc::input("start", &eNgAnimatable::start),
    ePropDesc::input("pause", &eNgAnimatable::pause),
    ePropDesc::input("stop", &eNgAnimatable::stop),
};
static const ePropDesc s_interactionProps[] = {
    ePropDesc::field("_objects", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eNgInteraction, _objects),
                     &eNgObject::_TypeInfo),
};

E_TYPE_IMPL(eNgObject, eRefCounter, 0x09011021, TYPE_ABSTRACT, &eObject::handler, s_objectProps,
            E_COUNTOF(s_objectProps))
E_TYPE_IMPL(eNgAnimatable, eNgObject, 0x09010924, TYPE_ABSTRACT, &eObject::handler, s_animatableProps,
            E_COUNTOF(s_animatableProps))
E_TYPE_IMPL(eNgInteraction, eNgObject, 0x09011120, TYPE_CLASS, &eObject::handler, s_interactionProps,
            E_COUNTOF(s_interactionProps))

namespace
{
// Both load paths pass this encoding, so the same bytes read alike from disc and from memory.
const char* const kEncoding = "windows-1250";

// An index attribute as written: a whole decimal number, else 0 (what an
// empty or missing attribute reads as). A number outside the int range
// saturates, so that it is reported as out of range.
int readIndex(const eString& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtoll itself stops at the limits of long long, so even a number with too many digits for
    // that type ends up in the int clamps below.
    const long long v = std::strtoll(s, &end, 10);
    if (end == s)
        return 0;
    if (v < INT_MIN)
        return INT_MIN;
    if (v > INT_MAX)
        return INT_MAX;
    return int(v);
}
} // namespace

// ---------------------------------------------------------------------------
// eNgObject

eNgObject::eNgObject() = default;

eNgObject::~eNgObject()
{
    theNgEventSys.removeEventsFor(this);
}

eStringW eNgObject::formatLongDesc()
{
    return eStringW();
}

eStringW eNgObject::formatTitle()
{
    return eStringW(getName());
}

// ---------------------------------------------------------------------------
// eNgInteraction

eNgInteraction::eNgInteraction() = default;
eNgInteraction::~eNgInteraction() = default;

eRef<eRefCounter> eNgInteraction::load(eString path, const eTypeInfo*)
{
    // The reference owns the diagram while it loads: on failure the half-read nodes go away with
    // it. The file name is set only once the load has succeeded.
    eRef<eNgInteraction> diagram = new eNgInteraction();
    if (!diagram->loadXmlDoc(path.c_str(), nullptr))
        return nullptr;
    diagram->_fileName = path;
    return eRef<eRefCounter>(diagram.get());
}

bool eNgInteraction::loadXmlDoc(const char* path, eIDiagramReader* reader)
{
    // A missing file is an asset that does not load, not a fatal error.
    if (!eFS::fileExists(path))
    {
        reportMissingFile(path);
        return false;
    }
    eRef<eXmlDocument> doc = new eXmlDocument();
    doc->load(eString(path), kEncoding);
    // The document is held by the local reference until readTree returns, so the XML nodes shown
    // to the reader exist during its callbacks. A reader that wants them longer has to keep the
    // document alive itself.
    return readTree(path, doc->getRoot(), reader);
}

void eNgInteraction::reportMissingFile(const char* path)
{
    cerrorf("FATAL: flow diagram '%s' not found.", path);
}

bool eNgInteraction::loadXmlText(const char* path, const void* data, size_t size, eIDiagramReader* reader)
{
    eRef<eXmlDocument> doc = new eXmlDocument();
    doc->load(eString(path), data, size, kEncoding);
    return readTree(path, doc->getRoot(), reader);
}

bool eNgInteraction::readTree(const char* path, eXmlNode* root, eIDiagramReader* reader)
{
    // No root element means the parser could not make sense of the data. This is the one place
    // where both load paths report that.
    if (!root)
    {
        cerrorf("FATAL: xml syntax error in file '%s'.", path);
        return false;
    }
    if (!eXmlDeserializer::checkNode(root, "interaction"))
        return false;
    eXmlNode* objects = root->getFirstChild();
    if (!eXmlDeserializer::checkNode(objects, "objects"))
        return false;
    for (eXmlNode* o = objects->getFirstChild(); o; o = o->getNextSibling())
    {
        if (!eXmlDeserializer::checkNode(o, "object"))
            return false;
        const eString type = eXmlDeserializer::getPropChecked(o, "type");
        // The type name comes from the file, and eNgObject is passed as the type wanted. The casts
        // to eNgObject here and in restart, launch and update rely on that.
        eRef<eRefCounter> made = eXmlDeserializer::loadFromXml(o, type, &eNgObject::_TypeInfo);
        if (!made)
            return false;
        // A node's position in this array is the index that events use. That is why an object that
        // cannot be made ends the load: skipping it would shift those behind it and join the wrong
        // nodes.
        _objects.add(made);
        if (reader)
            reader->objectCreated(o, static_cast<eNgObject*>(made.get()));
    }
    // Events are read after the last object exists, so a link may point forwards or backwards in
    // the file, or back to its own source.
    eXmlNode* events = objects->getNextSibling();
    if (!eXmlDeserializer::checkNode(events, "events"))
        return false;
    const int count = _objects.count;
    for (eXmlNode* e = events->getFirstChild(); e; e = e->getNextSibling())
    {
        if (!eXmlDeserializer::checkNode(e, "event"))
            return false;
        const int sourceIdx = readIndex(eXmlDeserializer::getPropChecked(e, "sourceObjectIdx"));
        const eString outputName = eXmlDeserializer::getPropChecked(e, "sourceOutput");
        const int targetIdx = readIndex(eXmlDeserializer::getPropChecked(e, "targetObjectIdx"));
        const eString inputName = eXmlDeserializer::getPropChecked(e, "targetInput");
        // A bad event costs just its own link; the nodes and the other links still work. With 4
        // objects the valid indices are 0 to 3, and a saturated index fails this test as well.
        if (sourceIdx < 0 || sourceIdx >= count)
        {
            warningf("Warning: Event parsing: sourceObjectIdx '%i' out of range.", sourceIdx);
            continue;
        }
        if (targetIdx < 0 || targetIdx >= count)
        {
            warningf("Warning: Event parsing: targetObjectIdx '%i' out of range.", targetIdx);
            continue;
        }
        eRefCounter* source = _objects[sourceIdx].get();
        eRefCounter* target = _objects[targetIdx].get();
        // The name is looked up in the properties of the source's actual type, so "_onTick" is
        // found on a timer but not on a starter.
        const ePropDesc* out = ePropDesc::getOutputByName(source, outputName.c_str(), PT_VOID);
        if (!out)
        {
            warningf("Warning: Event parsing: sourceOutput [%s].'%s' not found.", source->getType()->name,
                     outputName.c_str());
            continue;
        }
        const ePropDesc* in = ePropDesc::getInputByName(target, inputName.c_str(), PT_VOID);
        if (!in)
        {
            warningf("Warning: Event parsing: targetInput [%s].'%s' not found.", target->getType()->name,
                     inputName.c_str());
            continue;
        }
        // The descriptor is shared by all nodes of a type and holds only where the member lies;
        // addressIn turns that into this node's own output. The cast holds because entries made
        // with ePropDesc::output describe eNgOutput members.
        eNgOutput* output = reinterpret_cast<eNgOutput*>(out->addressIn(source));
        eNgLink* link = output->addEvent(target, in);
        if (reader)
            reader->eventConnected(e, sourceIdx, targetIdx, out, output, link, in);
    }
    return true;
}

void eNgInteraction::restart()
{
    // Goes through virtual calls, and a diagram is itself an eNgObject, so one held as a node
    // would pass the call on to its own nodes.
    for (int i = 0; i < _objects.count; ++i)
        static_cast<eNgObject*>(_objects[i].get())->restart();
}

void eNgInteraction::launch()
{
    // Belongs after restart: restarting an animatable node stops it, which would undo an
    // auto-start made here.
    for (int i = 0; i < _objects.count; ++i)
        static_cast<eNgObject*>(_objects[i].get())->launch();
}

void eNgInteraction::update(float dt)
{
    for (int i = 0; i < _objects.count; ++i)
        static_cast<eNgObject*>(_objects[i].get())->update(dt);
}

// ---------------------------------------------------------------------------
// Registration

void registerFlowDiagrams()
{
    // The flag is raised before the handler is added, and keeps the file type from being listed
    // twice.
    static bool once = false;
    if (once)
        return;
    once = true;
    // Naming the node classes keeps their records in the program.
    const unsigned int ids[] = {eNgBarrier_ClassID,    eNgCondition_ClassID, eNgExit_ClassID,
                                eNgLog_ClassID,        eNgExternalSend_ClassID, eNgObject_ClassID,
                                eNgQuestion_ClassID,   eNgRandomizer_ClassID,   eNgStarter_ClassID,
                                eNgTimer_ClassID,      eNgSetPFA_ClassID};
    (void)ids;
    theNgCustomFileMgr.addHandler(&eNgInteraction::_TypeInfo, "Visual Flow Diagram", "*.vfd", &eNgInteraction::load,
                                  eNgFileNameGetterOf(&eNgInteraction::getFileName), nullptr);
}

void installFlowDiagrams()
{
    // Stores only the function; nothing is registered until the hook is called.
    thePackageHooks.vfdRegistration = &registerFlowDiagrams;
}

// ---------------------------------------------------------------------------
// eNgDiagramRunner

bool eNgDiagramRunner::loadText(const eString& path, const void* data, size_t size)
{
    eRef<eNgInteraction> d = new eNgInteraction();
    // The old diagram is let go before the new one is read, so a failed load leaves the runner
    // empty and start does nothing. Unless something else holds the old nodes, their destructors
    // also withdraw the events still waiting for them.
    diagram = nullptr;
    if (!d->loadXmlText(path.c_str(), data, size, nullptr))
        return false;
    d->_fileName = path;
    diagram = d;
    return true;
}

void eNgDiagramRunner::start()
{
    if (!diagram)
        return;
    // Restart first clears what an earlier run left, such as barrier marks and answered questions;
    // launch then fires starters and auto-starts timers. What they fire waits in the event system
    // for the next step.
    diagram->restart();
    diagram->launch();
}

void eNgDiagramRunner::step(float dt)
{
    // Nodes go first, so a tick fired in this step is delivered in the same step. The event system
    // is updated even without a diagram, since it is not the runner's own.
    if (diagram)
        diagram->update(dt);
    // The nodes fire without delay: what they posted is due now.
    theNgEventSys.update(0.0f);
}
