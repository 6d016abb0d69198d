/*
 * Runs a scene node from a compiled script. load() builds the node and binds the script, begin()
 * fills the field cells and enters theActors, updatePivot() starts or resumes the state code, and
 * end() releases what the fields hold. The BEGUN flag ties these together: begin() does its script
 * work only while it is clear and end() only while it is set, so cloning and reloading clear it.
 * Gadget and node tables are indexed by the script's slot numbers, so the code that rebuilds them
 * keeps empty slots in place.
 */
#include "engine/script/actor/Actor.h"
#include "engine/core/ScriptCounters.h"

#include "engine/anim/Animate.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/app/GlobalSettings.h"
#include "engine/scene/MPGame.h"
#include "engine/core/Factory.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/XRef.h"
#include "engine/script/actor/ActorAssembly.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/classes/CreateGadgetsAction.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/FnctSupport.h"
#include "engine/script/vm/Fnct.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/Script.h"
#include "engine/compiler/CompileHooks.h"
#include "engine/core/String2.h"

#include <cstring>
#include <strings.h>

E_TYPE_IMPL(Actor, ePivot, ScriptInstance::ACTOR_TYPE_UID, TYPE_CLASS, Actor::handler, nullptr, 0)

int Actor::_InstanceCount = 0;
ActorXRefState g_actorXRefs;
static int routeThroughStates(Script* script, eMsg* msg, Actor* actor)
{
    return script->routeMsg(msg, actor);
}
// Points at a working router from the start, so messages reach the script even when nothing else
// has been installed.
int (*Actor::_RouteMsg)(Script* script, eMsg* msg, Actor* actor) = routeThroughStates;
// While this is null no actor counts as the local player's, and on a network client updatePivot()
// then runs state code for simulated scripts only.
bool (*Actor::_IsLocalPlayerActor)(Actor* actor) = nullptr;
eActorModelHooks theActorModelHooks;

Actor::Actor()
    : degradationDist(0.0f), throwerIndex(-1), lightEnvIndex(-1), modelCache(nullptr), owner(nullptr),
      attackMultiplier(1.0f), velocity{}, modelIndex(0)
{
    ++_InstanceCount;
}

// The copy takes over the model names, light index and attack multiplier, but starts at rest, at
// model 0, with no owner, thrower or distance fade.
Actor::Actor(Actor& src, eCloner& c)
    : ScriptInstance(src, c), degradationDist(0.0f), throwerIndex(-1), lightEnvIndex(src.lightEnvIndex),
      modelCache(nullptr), owner(nullptr), attackMultiplier(src.attackMultiplier), velocity{},
      modelNames(src.modelNames), modelIndex(0)
{
    ++_InstanceCount;
    // The copy of the cache that the copied model proxy draws (one copy per
    // cloning, whichever asks first).
    if (src.modelCache && theActorModelHooks.cloneCache)
        setModelCache(theActorModelHooks.cloneCache(src, *this, c));
    for (int i = 0; i < src.gadgets.length(); ++i)
    {
        Gadget* g = src.gadgets[i];
        Gadget* copy = nullptr;
        // An empty source slot gives an empty slot in the copy; leaving it out would shift the
        // later gadgets off their slot numbers.
        if (g)
        {
            copy = static_cast<Gadget*>(g->clone(c));
            if (!copy)
            {
                // A gadget whose clone() returns null is replaced by a new object of the same type
                // that takes over only the name. A type without a factory leaves the slot empty.
                eObject* o = g->getType()->factory ? g->getType()->factory() : nullptr;
                copy = static_cast<Gadget*>(o);
                if (copy)
                    copy->setName(g->getName());
            }
        }
        gadgets.add(eRef<Gadget>(copy));
    }
    // Only the number of node slots is copied; the source's node pointers are not carried over.
    for (int i = 0; i < src.nodes.length(); ++i)
        nodes.add(nullptr);
}

Actor::~Actor()
{
    // An actor may be destroyed while it is still begun; end() then takes it out of theActors and
    // releases its fields, so no pointer to it stays in that list.
    end();
    setModelCache(nullptr);
    // Blocks scheduled by `after` name this actor; they go with it.
    eEventSys::cancelEverywhere(this);
    --_InstanceCount;
}

eObject* Actor::clone(eCloner& c)
{
    Actor* a = new Actor(*this, c);
    // A copy of a running actor must go through its own begin(): with BEGUN left set, begin()
    // would return before the copy got its fields or its place in theActors.
    a->flags &= ~unsigned(BEGUN);
    return a;
}

bool Actor::isReplicable() { return !script || script->isSimulated(); }
bool Actor::isLocalPlayerActor() { return _IsLocalPlayerActor && _IsLocalPlayerActor(this); }

void Actor::setSelected(bool on)
{
    if (on)
        actorFlags |= SELECTED;
    else
        actorFlags &= ~unsigned(SELECTED);
}

eString Actor::getSimplifiedScriptName(bool cutEditables) const
{
    eString s = scriptPath;
    // An inline script keeps its source text in scriptPath, so the first line alone stands for the
    // name.
    if (s.length() > 0 && s[0] == '?')
    {
        int nl = s.findChar('\n');
        if (nl > 0)
            s = s.left(nl);
    }
    if (cutEditables)
    {
        // The search starts at index 1 so that the leading '?' of an inline script is not taken
        // for the start of the editables. In "foo.def?speed=3" the mark is at 7, which leaves
        // "foo.def".
        int q = s.findChar('?', 1);
        if (q > 0)
            s = s.left(q);
    }
    return s;
}

void Actor::setModelCache(eModelCache* cache)
{
    // The new reference is taken before the old one is dropped, so setting the cache that is
    // already held cannot bring its count to zero on the way.
    if (cache && theActorModelHooks.addRef)
        theActorModelHooks.addRef(cache);
    if (modelCache && theActorModelHooks.release)
        theActorModelHooks.release(modelCache);
    modelCache = cache;
}

eString Actor::getActorFilePath(const eString& name) { return theGlobalSettings.getOutputARName(name); }

eString Actor::expandRelativePath(const eString& rel, const eString& middle) const
{
    const Script* s = script.get();
    while (s && s->sourceName.startsWith("?"))
        s = s->superScript.get();
    return eFS::expandRelativePath(s ? s->sourceName : eString(), rel, middle);
}

int Actor::findModel(const eString& name) const
{
    for (int i = 0; i < modelNames.length(); ++i)
    {
        ++g_scriptCounters.caseFreeNameTests;
        if (strcasecmp(modelNames[i].c_str(), name.c_str()) == 0)
            return i;
    }
    return -1;
}

// --- Script binding and fields ------------------------------------------------

void Actor::setScript(Script* s)
{
    // The old tables go even when s is null, which leaves the actor unbound with no slots. Field
    // cells are not touched here; begin() and restart() set them up.
    gadgets.empty();
    nodes.empty();
    script = s;
    if (!s)
        return;
    // One empty slot per declared gadget must exist before the traversal, because the action below
    // works on this same table.
    for (int i = 0; i < s->gadgetCount; ++i)
        gadgets.add(eRef<Gadget>());
    CreateGadgetsAction create(gadgets);
    s->traverse(create);
    for (int i = 0; i < s->nodePaths.length(); ++i)
        nodes.add(nullptr);
}

void Actor::reloadScript()
{
    // Without a path the current script stays bound. Otherwise BEGUN is cleared at the end, so
    // that the next begin() builds fields for the newly bound script.
    if (scriptPath.isEmpty())
        return;
    setScript(compiledScript(scriptPath));
    flags &= ~unsigned(BEGUN);
}

// Sets the cells to the script's initial values. With initial true nothing is released, so the
// caller must have emptied the array. With it false the old text and object references are
// released before they are overwritten, and session fields are skipped, which is how they keep
// their values across a restart.
void Actor::setupFields(bool initial)
{
    if (!script)
        return;
    while (fields.length() < script->cellCount)
        fields.add(Cell{});
    for (const FieldDesc& f : script->fields)
    {
        if (!initial && (f.modifiers & Script::FIELD_SESSION))
            continue;
        int code = f.type ? f.type->_type : T_VOID;
        int w = script->fieldWidth(f);
        // A field that does not fit is passed over: with 10 cells, a field of width 3 at cell 8
        // would end at 11.
        if (f.firstCell < 0 || f.firstCell + w > fields.length())
            continue;
        Cell& c = fields[f.firstCell];
        if (isStrableType(code))
        {
            if (!initial)
                cellUnrefText(c);
            // For text the initial cell holds an index into the string pool, not a pointer. An
            // index outside the pool falls back to entry 0.
            int idx = script->initialCells[f.firstCell];
            if (idx < 0 || idx >= Script::_stringPool.length())
                idx = 0;
            if (code == T_WSTR)
            {
                eStringW w16(Script::_stringPool[idx]);
                // The cell stores a bare buffer pointer, so it needs a count of its own; otherwise
                // the buffer would go with the local string at the end of this block.
                w16.buffer()->refCount++;
                setPtr(c, w16.buffer());
            }
            else
                setText(c, Script::_stringPool[idx]);
        }
        else if (isRefableType(code))
        {
            if (!initial)
                cellUnrefObj(c);
            // Object fields start as null, whatever the initial cell holds.
            c.bits = 0;
        }
        else
            for (int i = 0; i < w; ++i)
                setInt(fields[f.firstCell + i], script->initialCells[f.firstCell + i]);
    }
}

// Releases the references held by text and object cells. The script's field table tells which
// cells those are, so this must run while the script is bound and before the array is emptied.
void Actor::disposeFields()
{
    if (!script)
        return;
    for (const FieldDesc& f : script->fields)
    {
        if (f.firstCell < 0 || f.firstCell >= fields.length())
            continue;
        int code = f.type ? f.type->_type : T_VOID;
        Cell& c = fields[f.firstCell];
        if (isStrableType(code))
            cellUnrefText(c);
        else if (isRefableType(code))
            cellUnrefObj(c);
        else
            continue;
        // Zeroed so that a second pass cannot release the same pointer again.
        c.bits = 0;
    }
}

// Empties the active path and rewinds both stacks. With frameTop back at frames and UPDATE_PENDING
// set, the next updatePivot() that gets to the state code starts it from the top instead of
// resuming an old frame.
void Actor::resetActivePathAndStacks(bool destroyStack)
{
    if (destroyStack)
        Fnct::destroyExecStack(this);
    for (State*& s : activeStates)
        s = nullptr;
    activeStateCount = 0;
    frameTop = frames;
    actorFlags |= UPDATE_PENDING;
    stackPointer = dataStack;
}

// --- Life cycle ------------------------------------------------------------------

void Actor::begin()
{
    ePivot::begin();
    // load() has already bound a script; an actor that has only its path, as after a quick save,
    // compiles it here.
    if (!script)
        reloadScript();
    if (!script || (flags & BEGUN))
        return;
    velocity[0] = velocity[1] = velocity[2] = velocity[3] = 0.0f;
    flags |= BEGUN;
    setupCollision();
    theActors.add(this);
    // The initial setup overwrites cells without releasing them, hence the emptying first.
    // Editables are applied after the defaults so that their values win.
    fields.empty();
    setupFields(true);
    parseEditables(true);
    resetActivePathAndStacks(true);
    script->begin(this);
    if (script->getMiscBoolProp("light", false))
        initActorLightEnvAmbient();
    const eString model = script->getActorModel();
    if (!model.isEmpty())
    {
        // An unknown name leaves modelIndex as it was; the warning lists the names that would have
        // been accepted.
        const int found = findModel(model);
        if (found >= 0)
            modelIndex = found;
        else
        {
            eString names;
            for (int i = 0; i < modelNames.length(); ++i)
                names = i ? names + "," + modelNames[i] : modelNames[i];
            warningf("%s / %s: model '%s' not found\n(defined by .pva: 'models = %s').", scriptPath.c_str(),
                     getActorFilePath(script->getActorMeshPath()).c_str(), model.c_str(), names.c_str());
        }
    }
}

void Actor::restart(eAnimate* clock)
{
    for (SignalCounter& c : signalCounters)
        c.count = 0;
    // A terminal actor keeps its fields, stacks and velocity through a restart; only its signal
    // counts, owner and thrower index are cleared. An actor without a script still takes the pivot
    // restart.
    if (!(script && isTerminal()))
    {
        velocity[0] = velocity[1] = velocity[2] = velocity[3] = 0.0f;
        flags |= unsigned(VISIBLE) | unsigned(AWAKE);
        setDegradationDist(0.0f);
        ePivot::restart(clock);
        if (script)
        {
            setupFields(false);
            parseEditables(false);
            resetActivePathAndStacks(false);
            script->restart(this);
        }
    }
    owner = nullptr;
    throwerIndex = -1;
}

bool Actor::isActivePathTerminal() const
{
    for (int i = 0; i < activeStateCount && i < MAX_ACTIVE_STATES; ++i)
        if (activeStates[i] && (activeStates[i]->modifiers & State::MOD_TERMINAL))
            return true;
    return false;
}

void Actor::launch()
{
    if (!script || isTerminal())
        return;
    script->launch(this);
    // Tested after the launch because launching can change the active path. A persistent script
    // ends up terminal here at once, which is why commitPivot() leaves persistent scripts out.
    if (script->isPersistent() || isActivePathTerminal())
        terminalize();
}

int calli(Actor* actor, int slot, int value)
{
    Script* script = actor->script;
    if (!script)
        return -1;
    // A missing script or function gives -1, which a caller cannot tell from a function that
    // itself returned -1.
    Fnct* fn = getStdFnOrFnct(script, script, slot);
    if (!fn)
        return -1;
    if (actor->stackPointer >= actor->dataStackEnd())
        errorf("%s: no room on the data stack for a call.", actor->getName().c_str());
    // The stack pointer goes back to this cell after the call, so the argument and anything the
    // function left above it are dropped.
    Cell* at = actor->stackPointer;
    setInt(*at, value);
    actor->stackPointer = at + 1;
    int r = script->executeCode(fn, actor, false);
    actor->stackPointer = at;
    return r;
}

void Actor::postRestart()
{
    if (!script || isTerminal())
        return;
    // Runs the script's own update function once, outside the state code; a script without one is
    // left alone.
    if (Fnct* fn = script->standardFunctions[FN_UPDATE])
        script->executeCode(fn, this, false);
}

void Actor::updatePivot(float dt)
{
    // The model's sound emitter follows the actor whether or not it scripts.
    if (modelCache && theActorModelHooks.updateSoundEmiter)
        theActorModelHooks.updateSoundEmiter(modelCache, dt);
    if (!script)
        return;
    // This part runs on clients and server alike; the network test below holds back only the state
    // code.
    script->update(this);
    if (!(actorFlags & UPDATE_PENDING))
        return;
    // On a network client only the local player's actor and simulated
    // actors run their state code; the server drives the others.
    if (theMPGame.isMPClient() && !script->isSimulated() && !(_IsLocalPlayerActor && _IsLocalPlayerActor(this)))
        return;
    // The last entry of the active path is the innermost state, and its code is the one that runs.
    State* inner = activeStateCount > 0 ? activeStates[activeStateCount - 1] : nullptr;
    ShiftInfo2 info;
    int r;
    // No frame on the stack means that nothing is suspended, so the state code starts afresh.
    // Otherwise the call without a function resumes the suspended frames.
    if (frameTop == frames)
    {
        Fnct* code = inner ? inner->standardFunctions[FN_STATECODE].get() : nullptr;
        r = code ? Fnct::exec(info, code, this, inner, false, 0) : EXEC_DONE;
    }
    else
        r = Fnct::exec(info, nullptr, this, nullptr, true, 0);
    // A result of zero or more asks for a change of state, described by info. EXEC_DONE stops
    // further runs until the path is reset; with other results the pending bit stays and the next
    // update resumes.
    if (r >= 0)
        State::shift(inner, info, this);
    else if (r == EXEC_DONE)
        actorFlags &= ~UPDATE_PENDING;
}

void Actor::commitPivot()
{
    if (!script)
    {
        ePivot::commitPivot();
        return;
    }
    // Catches actors whose state code moved them into a terminal state during the update.
    if (!script->isPersistent() && !isTerminal() && isActivePathTerminal())
        terminalize();
}

void Actor::end()
{
    ePivot::end();
    if (script && (flags & BEGUN))
    {
        // The order matters: references are released while the cells still exist, the stacks are
        // cleared before the script's own end, and the cells are emptied only after it.
        flags &= ~unsigned(BEGUN);
        disposeFields();
        Fnct::destroyExecStack(this);
        resetActivePathAndStacks(false);
        script->end(this);
        fields.empty();
        collisions.empty();
        int i = theActors.find(this);
        if (i >= 0)
            theActors.cutByIndex(i);
        if (theActors.isEmpty())
            theActors = eArray<Actor*>();
    }
    activeStateCount = 0;
    owner = nullptr;
}


// --- Archive form ------------------------------------------------------------------

void Actor::serialize(eArchive& ar)
{
    // A quick save holds only the position, rotation and script path; the script, nodes and
    // gadgets are not written.
    if (ar.isQuickSave())
    {
        ar << localSRP.position.x << localSRP.position.y << localSRP.position.z;
        ar << localSRP.rotation.x << localSRP.rotation.y << localSRP.rotation.z << localSRP.rotation.w;
        // Saving writes a count of zero. Loading still reads past any strings that are there, so
        // that scriptPath is found at the right place.
        int count = 0;
        ar << count;
        if (ar.isLoading())
        {
            // An entry is taken to need at least four bytes: with 100 bytes left, a count of 26 is
            // refused before the loop starts.
            if (count < 0 || count > int(ar.remaining() / 4))
                errorf("Actor::serialize(): bad string count %i.", count);
            for (int i = 0; i < count; ++i)
            {
                eString s;
                ar << s;
            }
        }
        ar << scriptPath;
        return;
    }
    ePivot::serialize(ar);
    // The archive works on a plain pointer, so the reference is assigned only when loading.
    Script* s = script.get();
    ar.serializeObject(s);
    if (ar.isLoading())
        script = s;
    ar << scriptPath;
    int n = nodes.length();
    ar << n;
    if (ar.isLoading())
    {
        if (n < 0 || n > int(ar.remaining() / 4))
            errorf("Actor::serialize(): bad node count %i.", n);
        nodes.empty();
        for (int i = 0; i < n; ++i)
        {
            eNode* node = nullptr;
            ar.serializeObject(node);
            nodes.add(node);
        }
    }
    else
        for (int i = 0; i < n; ++i)
        {
            eNode* node = nodes[i];
            ar.serializeObject(node);
        }
    int g = gadgets.length();
    ar << g;
    if (ar.isLoading())
    {
        if (g < 0 || g > int(ar.remaining() / 4))
            errorf("Actor::serialize(): bad gadget count %i.", g);
        gadgets.empty();
        for (int i = 0; i < g; ++i)
        {
            Gadget* gadget = nullptr;
            ar.serializeObject(gadget);
            gadgets.add(eRef<Gadget>(gadget));
        }
        // The code indexes these tables by the script's slot numbers: they
        // hold at least as many slots as the script declares.
        if (script)
        {
            while (gadgets.length() < script->gadgetCount)
                gadgets.add(eRef<Gadget>());
            while (nodes.length() < script->nodePaths.length())
                nodes.add(nullptr);
        }
    }
    else
        for (int i = 0; i < g; ++i)
        {
            Gadget* gadget = gadgets[i];
            ar.serializeObject(gadget);
        }
}

// --- Loading ------------------------------------------------------------------------

namespace {

// The resource cache's loader of an actor archive: its actor node.
eRef<eRefCounter> loadActorArchive(const char* path)
{
    return eRef<eRefCounter>(eScene::loadXref(path).get());
}

// Restores the file system's open context however the load ends.
struct OpenContextScope
{
    explicit OpenContextScope(const eString& path) : saved(eFS::getOpenContext()) { eFS::setOpenContext(path); }
    ~OpenContextScope() { eFS::setOpenContext(saved); }
    eString saved;
};

} // namespace

eRef<eNode> Actor::load(const char* path)
{
    eString p = path ? path : "";
    OpenContextScope context(p);
    // ".def" is looked for anywhere in the text, since editables may follow the path. A path with
    // neither it nor a leading '?' names an archive and skips the script work below.
    if (p.findSubString(".def") < 0 && !p.startsWith("?"))
        return eScene::loadXref(getActorFilePath(p).c_str());
    Script* s = compiledScript(p);
    if (!s)
        errorf("%s: script not found.", p.c_str());
    const char* models = s->getMiscTextProp("models", nullptr);
    bool xref = s->getMiscBoolProp("xref", false);
    const bool light = s->getMiscBoolProp("light", false);
    const int stat = s->getMiscIntProp("stat", 3);
    const eString mesh = s->getActorMeshPath();
    if (stat >= 8)
        errorf("%s: misc.stat=%i out of range (max %i).", p.c_str(), stat, 7);
    if (Script* owner = s->findMiscXmlOwner())
        s->loadScriptConfig(owner);
    // With shared scenes turned off, an actor with a mesh takes the private copy branch instead.
    if (g_actorXRefs.off)
        xref = false;

    eRef<Actor> a;
    // Model sets come first, then a private copy of the mesh, then a shared mesh or a bare actor.
    // The choice decides whether animation state is the actor's own.
    if (models)
    {
        // An actor drawing one model of the shared set of that text.
        if (!theActorModelHooks.factory)
            errorf("%s: no model sets installed.", p.c_str());
        a = theActorModelHooks.factory(models, s);
    }
    else if (!mesh.isEmpty() && !xref)
    {
        // A private copy of the cached actor: assembled from its base and
        // its animation list, or loaded from the mesh's archive.
        const eString pva = s->getPvaFileName();
        eString archive;
        eRef<eRefCounter> made;
        // The key doubles as the loader's argument: loadActorFromBaseAndClips0() splits it again
        // at the bar.
        if (!pva.isEmpty())
            made = theFactory.clone(mesh + "|" + pva, &loadActorFromBaseAndClips0);
        else
        {
            archive = getActorFilePath(mesh);
            made = theFactory.clone(archive, &loadActorArchive);
        }
        if (!made || !made->instanceOf(&Actor::_TypeInfo))
            errorf("%s / %s: actor not found", p.c_str(), archive.c_str());
        a = static_cast<Actor*>(made.get());
        if (light)
            a->loadActorLightEnv();
    }
    else
    {
        a = new Actor();
        eAnimate* clock = a->getAnimate();
        if (!mesh.isEmpty())
        {
            // One shared copy of the mesh's scene, drawn in place.
            eRef<eXRefProxy> shared = eXRefManager::factoryXRefScene(getActorFilePath(mesh), stat);
            if (!shared)
                errorf("%s / %s: actor not found", p.c_str(), getActorFilePath(mesh).c_str());
            eXRefTarget* target = shared->getTarget();
            if (target && target->getScene() && ::findNode(target->getScene(), &eAnimBillboardProxy::_TypeInfo))
                errorf("misc.xref not allowed with eAnimBillboardProxy.\nPlease remove 'misc.xref'\nScript: %s.",
                       p.c_str());
            a->attachChild(shared, -1);
            clock->quartz(0, 0.0f);
        }
        else
        {
            // No model: one still "default" track keeps the clock valid.
            clock->tracks.add(eRef<eTrack>(new eTrack(eString("default"), 0.0f, 0.0f, ANIM_CLOCK)));
            clock->play(0, 0.0f, 0.0f, 0.0f);
        }
    }
    a->lightEnvIndex = short(stat);
    a->scriptPath = p;
    a->setName(s->getName());
    // Binding comes last and replaces any gadgets that came with the copied actor by those of this
    // script. The fields wait for begin().
    a->setScript(s);
    return eRef<eNode>(a.get());
}
