/*
 * Swaps placeholders in a loaded tree for the objects they name, fades distant props and runs
 * whole-tree passes. The upload walk gathers action tables and hands proxy children to
 * uploadProxy, which picks a loader by category and either puts the result in the proxy's slot or
 * hangs it beneath; remapTargets then re-aims the actions. Props take their fade distance from the
 * degradation table, which must be loaded before the upload, and both draw methods depend on that
 * distance. The no-collision pass needs loaded proxies, so it follows the upload. Work on actors
 * and sounds goes through _Hooks.
 */
#include "engine/scene/Proxy.h"
#include "engine/core/Platform.h"

#include "engine/core/Archive.h"
#include "engine/core/EventSys.h"
#include "engine/core/FS.h"
#include "engine/core/Cloner.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/TextFileReader.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchSensor.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/Zone.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

E_TYPE_IMPL(eProxy, eTransform, 0x13454032, TYPE_CLASS, &eProxy::handler, nullptr, 0)

eArray<eProxy::eDegradationRecord> eProxy::_DegradationDb;
bool eProxy::_VerboseDegradation = false;
eProxy::Hooks eProxy::_Hooks;

namespace {

// The statistics record proxies other than particles count their draws into.
constexpr int PROXY_STAT_BLOCK = 4;

bool isProxy(eNode* n)
{
    return n && n->instanceOf(&eProxy::_TypeInfo);
}

// The actor type is asked for at run time and may be null; then no node counts as an actor and the
// actor passes do nothing.
bool isActor(eNode* n)
{
    const eTypeInfo* actor = eActorType();
    return actor && n && n->instanceOf(actor);
}

// The factory loader of actor categories (one function, so that the factory
// keys every actor by its script path alone).
eRef<eRefCounter> loadActorProxy(const char* path)
{
    return eProxy::_Hooks.loadActor ? eRef<eRefCounter>(eProxy::_Hooks.loadActor(path)) : eRef<eRefCounter>();
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eProxy::eProxy() : degradationDistance(0.0f), category(0) {}

eProxy::eProxy(eProxy& source, eCloner& cloner)
    : eTransform(source, cloner), degradationDistance(source.degradationDistance), targetName(source.targetName),
      category(source.category)
{
}

eProxy::~eProxy() = default;

eObject* eProxy::clone(eCloner& cloner)
{
    return new eProxy(*this, cloner);
}

// The fade distance is not archived. It is 0 after construction, and setupDegradation works it out
// from the target name when a prop is uploaded.
void eProxy::serialize(eArchive& ar)
{
    eTransform::serialize(ar);
    ar << targetName << category;
}

const char* eProxy::categoryLabel(int c)
{
    switch (c)
    {
    case CAT_PARTICLE: return " (particle)";
    case CAT_HERO: return " (hero)";
    case CAT_ENEMY: return " (enemy)";
    case CAT_FLUFF: return " (fluff)";
    case CAT_GEOPROXY: return " (geoproxy)";
    case CAT_OBJECT: return " (object)";
    default: return " (unknown)";
    }
}

void eProxy::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "& eProxy: " << name << ", target file: " << targetName << " "
       << categoryLabel(category) << '\n';
    eTransform::dump(os, indent);
}

int eProxy::handler(eObject* self, eMsg* msg)
{
    // Messages that can be routed upwards stay with the base handler and are not passed down to
    // the children.
    if (!self || isMsgUpRoutable(msg))
        return eTransform::handler(self, msg);
    int result = eTransform::handler(self, msg);
    // Messages to a geoproxy reach the prop loaded under it.
    eProxy* p = static_cast<eProxy*>(self);
    // A result of -1 means nobody has answered yet. The loop stops at the first child that returns
    // something else, so later children do not see the message.
    for (int i = 0; result == -1 && i < p->numChildren(); ++i)
        result = p->getIthChild(i)->vhandler(msg);
    return result;
}

// ---------------------------------------------------------------------------
// Drawing

void eProxy::outerDraw(eDrawContext* dc)
{
    // A distance of 0 switches fading off: the proxy draws as a plain transform and its alpha is
    // left alone.
    if (degradationDistance == 0.0f)
    {
        eTransform::outerDraw(dc);
        return;
    }
    // The distance runs from the eye to the proxy's origin, not to the edge of its bounds. Without
    // an observer the eye is taken to be at the world origin.
    const ePoint3 eye = dc->observer ? dc->observer->getLocalPos() : ePoint3(0.0f);
    const ePoint3 d = eye - worldSRP.position;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (dist <= degradationDistance)
    {
        // The last fading frame left a lower alpha behind, so it is put back to opaque when the
        // eye is near again.
        setAlpha(1.0f);
        eTransform::outerDraw(dc);
        return;
    }
    // With a degradationDistance of 1000 the prop is opaque up to 1000, has alpha (1512 - 1256) /
    // 512 = 0.5 at 1256, and is not drawn from 1512 on. Inside the band it draws only when the D2
    // pass is active. The negated comparison also turns away a distance that is not a number.
    if (!(dc->passMask & D2) || !(dist < degradationDistance + FADE_BAND))
        return;
    // Fading: the content is drawn whatever pass its nodes belong to.
    setAlpha((degradationDistance + FADE_BAND - dist) / FADE_BAND);
    // The mask belongs to the context, which other nodes draw with too, so it has to be restored
    // after the content is drawn.
    const unsigned int saved = dc->passMask;
    dc->passMask = (saved & ~unsigned(D1 | D2)) | HAS_DRAW_PASS;
    eTransform::outerDraw(dc);
    dc->passMask = saved;
}

void eProxy::innerDraw(eDrawContext* dc)
{
    // The block selected on entry is restored on exit, so a proxy drawn inside another one hands
    // the counting back to the outer one's block. Particles count into whatever block is already
    // selected.
    const int savedBlock = dc->getStatBlockIndex();
    if (category != CAT_PARTICLE)
        dc->selectStatBlock(PROXY_STAT_BLOCK);
    // Neither pass bit being set is how outerDraw marks a prop in its fade band. An opaque prop
    // arrives with a pass bit and is drawn once, in the other branch.
    if (degradationDistance != 0.0f && !(dc->passMask & (D1 | D2)))
    {
        // A fading prop shows its back faces first, then its front faces.
        dc->setInvertCullFaceSign(true);
        eGroup::innerDraw(dc);
        dc->setInvertCullFaceSign(false);
        eGroup::innerDraw(dc);
    }
    else
    {
        eGroup::innerDraw(dc);
    }
    dc->selectStatBlock(savedBlock);
}

void eProxy::notifyChildDrawPassChanged()
{
    // A fading prop claims both passes whatever its children need, because outerDraw shows it in
    // the D2 pass while it fades, even if its content belongs to D1 alone. The mask depends on the
    // distance, so it must be refreshed when the distance changes.
    if (degradationDistance != 0.0f)
        setDrawPassMask(computeChildrenDrawPassSum() | D1 | D2);
    else
        eTransform::notifyChildDrawPassChanged();
}

// ---------------------------------------------------------------------------
// Upload

namespace {

// Proxies are handled from their parent, not when the walk meets them, because replacing one needs
// the parent and the slot. A proxy passed as the root is therefore not uploaded itself, though its
// proxy children are.
class UploadWalk : public eTraverseAction
{
public:
    explicit UploadWalk(LoadProxyObjects& l) : load(l) {}
    int action(eNode* node) override
    {
        // The actions of zones and touch sensors may aim at proxies: they are
        // re-aimed at what replaced them once the walk is done.
        if (node->instanceOf(&eZone::_TypeInfo))
        {
            eZone* zone = static_cast<eZone*>(node);
            load.actionTables.add(&zone->enterActions);
            load.actionTables.add(&zone->leaveActions);
        }
        else if (node->instanceOf(&eTouchSensor::_TypeInfo))
            for (eActionTable& table : static_cast<eTouchSensor*>(node)->actions)
                load.actionTables.add(&table);
        // A node the hook claims is finished: it gets neither the child scan nor the actor step
        // below.
        if (eProxy::_Hooks.uploadSamples && eProxy::_Hooks.uploadSamples(node))
            return CONTINUE;
        if (!node->instanceOf(&eGroup::_TypeInfo))
            return CONTINUE;
        eGroup* g = static_cast<eGroup*>(node);
        {
            // Each replaced proxy would refresh the group's bits over all its
            // children: once for the whole group instead.
            eGroup::HoldChildNotices hold(g);
            // The count and the child are read afresh at each step because uploadProxy edits this
            // list. A replacement lands in the slot of its proxy, which keeps i valid for the
            // children after it.
            for (int i = 0; i < g->numChildren(); ++i)
                if (isProxy(g->getIthChild(i)))
                    load.uploadProxy(static_cast<eProxy*>(g->getIthChild(i)), g, i);
        }
        if (isActor(node))
        {
            // The cast relies on the actor type deriving from ePivot. The placement the actor has
            // now also becomes its initial one.
            ePivot* pivot = static_cast<ePivot*>(node);
            pivot->setInitialSRP(pivot->localSRP);
            const eString path = eProxy::_Hooks.scriptPath ? eProxy::_Hooks.scriptPath(node) : eString();
            // A reload needs an actor with a script path but no script bound. If hasScript is
            // unset that cannot be told, so the step is skipped.
            if (eProxy::_Hooks.hasScript && !eProxy::_Hooks.hasScript(node) && path.length() > 0 &&
                eProxy::_Hooks.reloadScript)
            {
                // The pop below depends on this result: with the tracker inactive nothing was
                // pushed, and popping anyway would unbalance its scopes.
                const bool scope = memDynamicPushProxy(eProxy::CAT_SCRIPT_RELOAD, path);
                eProxy::_Hooks.reloadScript(node);
                if (scope)
                    eMemoryTracker::pop();
            }
        }
        return CONTINUE;
    }

private:
    LoadProxyObjects& load;
};

} // namespace

// Bit n of the mask asks for category n, so geoproxies alone are 1 << 5 = 32. An empty mask or a
// null root leaves the tree untouched.
void eProxy::uploadProxies(eGroup* root, unsigned int categoryMask, bool convertHeroes)
{
    if (!categoryMask || !root)
        return;
    LoadProxyObjects load(categoryMask, convertHeroes);
    UploadWalk walk(load);
    root->traverse(walk);
    // This has to wait for the whole walk, since a zone met early may aim at a proxy that is
    // replaced much later.
    load.remapTargets();
}

void LoadProxyObjects::remapTargets()
{
    for (eActionTable* table : actionTables)
        for (eAction& a : table->actions)
        {
            eRefCounter* t = a.target.get();
            if (!t || !t->instanceOf(&eNode::_TypeInfo))
                continue;
            // Proxies that stay in the tree with their content beneath them have no entry here, so
            // actions aimed at them keep their target.
            for (int i = 0; i < sources.length(); ++i)
                if (sources[i].get() == t)
                {
                    a.setTarget(replacements[i]);
                    break;
                }
        }
    // The references in sources kept the replaced proxies alive for the comparison above; they are
    // released here. The action tables are plain pointers and must not be kept beyond the walk.
    sources.empty();
    replacements.empty();
    actionTables.empty();
}

// Loads the object of one proxy and puts it into the tree. If nothing could be loaded, the proxy
// stays where it is without the LOADED flag, so a later upload tries again.
void LoadProxyObjects::uploadProxy(eProxy* proxy, eGroup* parent, int knownIndex)
{
    const int category = proxy->category;
    // Categories beyond the mask's 32 bits are never asked for.
    const bool wanted = category >= 0 && category < 32 && (categoryMask & (1u << category));
    // Both tests are needed to see that a proxy is done. Children alone may have come with the
    // level, and a proxy marked as loaded that has lost its children is loaded again.
    if ((proxy->numChildren() > 0 && proxy->isLoaded()) || !wanted)
        return;
    yieldLoadingSema(); // a waiting loading screen draws between two proxies
    // Replacing the proxy drops its parent's reference while the code below still uses it; this
    // one holds it until the function returns.
    eRef<eProxy> keep(proxy);

    // The open context and the memory scope are both undone at the end of the function, so an
    // early return must not be added in between.
    const eString previousContext = eFS::getOpenContext();
    eFS::setOpenContext(proxy->getFullName());
    // Leading backslashes are cut from the stored name itself, so "\\barn" becomes "barn", and
    // setupDegradation later matches the shortened name. A name that is a single backslash stays,
    // as the loop wants more than one character.
    while (proxy->targetName.length() > 1 && proxy->targetName[0] == '\\')
        proxy->targetName = proxy->targetName.right(proxy->targetName.length() - 1);
    const eString target = proxy->targetName;
    const bool scope = memDynamicPushProxy(category, target);

    eRef<eRefCounter> object;
    switch (category)
    {
    case eProxy::CAT_UNKNOWN:
    case eProxy::CAT_ENEMY:
    case eProxy::CAT_FLUFF:
    case eProxy::CAT_OBJECT:
        object = theFactory.clone(target, &loadActorProxy);
        // The factory hands its first user the cached actor itself, and
        // copies that one for every later user. A placed actor takes the
        // proxy's children, name and placement: were it the cached one, every
        // later copy would carry the first actor's children too (ahead of its
        // own, so that its relative node references found the first actor's
        // copies). Every placed actor gets a copy of its own.
        if (object && theFactory.find(target, &loadActorProxy) == object.get())
        {
            eCloner cloner;
            object = eRef<eRefCounter>(static_cast<eRefCounter*>(cloner.cloneObject(object.get())));
        }
        if (object && object->instanceOf(&eNode::_TypeInfo))
            static_cast<eNode*>(object.get())->setName(proxy->name);
        break;
    case eProxy::CAT_PARTICLE:
        object = theFactory.clone(eString("particle/") + target, &loadArchive);
        break;
    case eProxy::CAT_GEOPROXY:
        object = theFactory.clone(target, &loadObjectProxy);
        break;
    // Nothing is loaded for a hero and no error is logged; the proxy stays as it is.
    case eProxy::CAT_HERO:
        break;
    default:
        errorf("%s[%s]: unknown proxy category %i", proxy->name.c_str(), target.c_str(), category);
    }
    // Only nodes go into the tree.
    if (object && !object->instanceOf(&eNode::_TypeInfo))
        object = nullptr;
    if (object)
    {
        eNode* node = static_cast<eNode*>(object.get());
        reloadTextures_process(node);
        proxy->flags |= eProxy::LOADED;
        if (isProxy(node))
            errorf("%s: eProxy to eProxy", proxy->formatFullName().c_str());
        // Geoproxies stay below their proxy because the proxy does the fading. A node that is not
        // a transform has no placement of its own and needs the proxy's transform above it. Other
        // objects can take over the placement, so the proxy can go.
        if (node->instanceOf(&eTransform::_TypeInfo) && category != eProxy::CAT_GEOPROXY)
        {
            eTransform* t = static_cast<eTransform*>(node);
            eSRP srp = proxy->localSRP;
            if (t->instanceOf(&ePivot::_TypeInfo))
            {
                ePivot* pivot = static_cast<ePivot*>(t);
                // The pivot's base scale multiplies the placed one: a proxy scale of 2 with a
                // baseScale of 1.5 gives 3. The initial and the current placement get the same
                // value.
                srp.scale *= pivot->baseScale;
                pivot->setInitialSRP(srp);
                pivot->localSRP = srp;
                // localSRP was written directly, so the bounds have to be marked stale by hand.
                pivot->dirtySphBound();
                // The controller of the proxy moves to the pivot as its outer one, or it would be
                // lost with the proxy.
                pivot->setOuterSRPCtrl(proxy->srpCtrl);
            }
            else
            {
                t->localSRP = srp;
                t->dirtySphBound();
            }
            eTransform* above = proxy->getParentTransform();
            // The world placement is set at once, the local one composed with that of the
            // transform above. Without such a transform, local and world are the same.
            t->worldSRP = above ? srp + above->worldSRP : srp;
            // The caller's index counts only while that slot still holds this proxy; otherwise the
            // slot is searched for. This must happen before the proxy leaves the parent.
            const int index = !parent ? -1
                              : parent->getIthChild(knownIndex) == proxy ? knownIndex
                                                                        : parent->indexOfChild(proxy);
            replacements.add(eRef<eNode>(t));
            sources.add(eRef<eNode>(proxy));
            t->setVisMask(proxy->visMask);
            // Children placed under the proxy in the level move to the new node in their old
            // order. Index 0 is taken each time because detaching shortens the list, and the local
            // reference keeps the child alive between its two parents.
            while (proxy->numChildren() > 0)
            {
                eRef<eNode> child(proxy->getIthChild(0));
                child->detach();
                t->attachChild(child, -1);
            }
            // In the proxy's place, the other children staying where they are.
            if (parent && index >= 0)
                parent->replaceChild(index, t);
            else if (parent)
            {
                proxy->detach();
                parent->attachChild(t, -1);
            }
        }
        else
        {
            // Packs two states into one field: the low byte from before the attach goes into the
            // high byte, and the low byte keeps what the attach left there. With 0x01 before and
            // 0x04 after, the field becomes 0x0104, which setupNoCollisionFlags later folds
            // together.
            const unsigned int before = proxy->noCollisionFlags & 0xFF;
            proxy->attachChild(node, -1);
            proxy->noCollisionFlags = (unsigned short)((before << 8) | (proxy->noCollisionFlags & 0xFF));
            // This comes after the attach because the draw passes it sets are summed over the
            // children.
            if (category == eProxy::CAT_GEOPROXY)
                eProxy::setupDegradation(proxy);
        }
    }
    eFS::setOpenContext(previousContext);
    if (scope)
        eMemoryTracker::pop();
}

// ---------------------------------------------------------------------------
// Loaders

eRef<eRefCounter> loadArchive(const char* path)
{
    eArchive ar;
    eObject* o = ar.load(path, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
    if (o && o->instanceOf(&eRefCounter::_TypeInfo))
        return eRef<eRefCounter>(static_cast<eRefCounter*>(o));
    // An object without a reference count cannot be handed on, so it is deleted. A failed load
    // arrives here with null, for which delete does nothing.
    delete o;
    return eRef<eRefCounter>();
}

eRef<eRefCounter> loadObjectProxy(const char* name)
{
    return loadObjectFromDir("objects/", name);
}

eRef<eRefCounter> loadFxObjectProxy(const char* name)
{
    return loadObjectFromDir("fx/", name);
}

// Turns an archive into one node. The root it holds is dropped and only its children are kept: a
// single child is returned itself, several are put under a group named after the path, and none,
// as after a failed load, gives an empty unnamed group. The caller thus gets a node in each case.
eRef<eRefCounter> loadObjectFromDir(const char* dir, const char* name)
{
    eString path = eString(dir) + name;
    const int n = path.length();
    // Cuts a trailing ".ar" in either case: setting bit 0x20 makes an ASCII letter lower case, so
    // "barn.AR" and "barn.ar" both become "barn".
    if (n >= 3 && path[n - 3] == '.' && (path[n - 2] | 0x20) == 'a' && (path[n - 1] | 0x20) == 'r')
        path = path.left(n - 3);
    eScene* remembered = eScene::current();
    const eString file =
        eProxy::_Hooks.outputARName ? eProxy::_Hooks.outputARName(path) : path + "\\_build\\_output_wii.ar";
    eRef<eRefCounter> loaded = loadArchive(file.c_str());
    eArray<eRef<eNode>> nodes;
    if (loaded && loaded->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* root = static_cast<eGroup*>(loaded.get());
        postLoadActions(root);
        // The nodes array holds a reference to each child, so they outlive the root that is
        // released below.
        while (root->numChildren() > 0)
        {
            eRef<eNode> child(root->getIthChild(0));
            child->detach();
            nodes.add(child);
        }
    }
    // The root goes before the current scene is restored, so whatever loading or destroying it did
    // to that pointer is overwritten.
    loaded = nullptr;
    eScene::currentScene = remembered;
    if (nodes.length() == 1)
        return eRef<eRefCounter>(nodes[0].get());
    eGroup* group = new eGroup();
    eRef<eRefCounter> result(group);
    if (nodes.length() > 1)
        group->setName(path);
    for (eRef<eNode>& node : nodes)
        group->attachChild(node, -1);
    return result;
}

// ---------------------------------------------------------------------------
// Degradation table

void eProxy::loadDegradationDb()
{
    // Rows are added behind those already in the table. Call freeDegradationDb before loading
    // again, or the old rows go on matching first.
    _VerboseDegradation = false;
    eTextFileReader reader("objects/geoproxy_degradation.TXT", false);
    char line[1024];
    while (reader.getLine(line, sizeof line))
    {
        if (strcasecmp(line, "-verbose") == 0)
        {
            _VerboseDegradation = true;
            continue;
        }
        // A distance, then the wildcard up to the next blank.
        char* end = nullptr;
        const float distance = std::strtof(line, &end);
        const char* w = end;
        while (w && (*w == ' ' || *w == '\t'))
            ++w;
        // For "800 barn* old" strtof stops after 800, w moves on to "barn*" and the text after the
        // next blank is ignored. The tests catch a missing number, a missing blank after it and a
        // missing wildcard.
        if (end == line || !w || w == end || *w == 0)
            reader.error("parse error. 'dist target_name_wildcard' expected.");
        size_t len = std::strcspn(w, " \t");
        eDegradationRecord r;
        r.targetNameWildcard.create(w, int(len));
        // setupDegradation lowers the target name in the same way, so the match ignores case.
        r.targetNameWildcard.makeLower();
        r.distance = distance;
        _DegradationDb.add(r);
    }
    if (_VerboseDegradation)
    {
        const eString dashes('-', 76);
        dprintf("// %s\n// degradatioon list:\n", dashes.c_str());
        for (const eDegradationRecord& r : _DegradationDb)
            dprintf("%6.0f - '%s'\n", r.distance, r.targetNameWildcard.c_str());
        dprintf("// %s\n", dashes.c_str());
    }
}

void eProxy::freeDegradationDb()
{
    _DegradationDb.empty();
}

void eProxy::setupDegradation(eProxy* proxy)
{
    eString lower = proxy->targetName;
    lower.makeLower();
    float distance = 0.0f;
    // The first matching row wins, so narrow wildcards belong above wide ones. With "barn_old*" at
    // 300 before "barn*" at 800, "barn_old2" gets 300. A name that matches no row keeps 0 and does
    // not fade.
    for (const eDegradationRecord& r : _DegradationDb)
        if (strmatch(lower.c_str(), r.targetNameWildcard.c_str()))
        {
            distance = r.distance;
            break;
        }
    proxy->degradationDistance = distance;
    proxy->notifyChildDrawPassChanged();
    if (_VerboseDegradation)
    {
        dcolorWhite();
        // The radius printed below needs current bounds, so stale ones are recomputed first and
        // the flag is cleared by hand.
        if (proxy->isSphBoundDirty())
        {
            proxy->recomputeSphBound();
            proxy->flags &= ~unsigned(SPH_DIRTY);
        }
        dprintf("setupDegradation: %7.f / radius=%7.f - '%s'\n", distance, proxy->sphBound.radius,
                proxy->targetName.c_str());
        dcolorNormal();
    }
}

// ---------------------------------------------------------------------------
// Memory scopes

eString memDynamicProxyLabel(int category, const eString& name)
{
    char label[1024];
    if (category == eProxy::CAT_PARTICLE)
        std::snprintf(label, sizeof label, "proxies.particles|%s", name.c_str());
    else if (category == eProxy::CAT_GEOPROXY)
        std::snprintf(label, sizeof label, "proxies.geoproxies|%s", name.c_str());
    else
    {
        // Keeps the bare class name. "Guard extends Enemy?x=1" skips the nine characters of "
        // extends " and stops at the question mark, giving "proxies.actors|Enemy". Without "
        // extends " the name is cut from its start in the same way.
        const char* s = name.c_str();
        const char* ext = std::strstr(s, " extends ");
        if (ext)
            s = ext + 9;
        const size_t len = std::strcspn(s, "?\n ");
        std::snprintf(label, sizeof label, "%s%.*s",
                      category == eProxy::CAT_SCRIPT_RELOAD ? "proxies.scripts|" : "proxies.actors|", int(len), s);
    }
    return eString(label);
}

bool memDynamicPushProxy(int category, const eString& name)
{
    if (!eMemoryTracker::isActive())
        return false;
    const eString label = memDynamicProxyLabel(category, name);
    // The label changes from call to call, so no entry is kept in a static here, as
    // setupNoCollisionFlags does for its fixed label.
    eMemoryTracker::Entry* cache = nullptr;
    eMemoryTracker::push(label.c_str(), cache);
    return true;
}

// ---------------------------------------------------------------------------
// No-collision pass

namespace {

// Spreads the bits of one proxy over its subtree. The walk starts at that proxy, and the first
// flag lets it past the proxy test, which would otherwise end the walk at once. Each walk
// therefore needs a fresh object.
class PropagateFlags : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (first)
        {
            first = false;
            node->noCollisionFlags |= flags;
            return CONTINUE;
        }
        if (isProxy(node))
        {
            // A nested proxy joins the inherited bits with its own high byte and stores the result
            // in both bytes; its old low byte is not used. Inherited 0x04 and a field of 0x0102
            // give 0x05 and so 0x0505. The walk stops here because TraverseProxies starts a new
            // one from a nested proxy that is loaded.
            const unsigned int a = flags | (node->noCollisionFlags >> 8);
            node->noCollisionFlags = (unsigned short)(((a & 0xFF) << 8) | (a & 0xFF));
            return SKIP;
        }
        node->noCollisionFlags |= flags;
        return CONTINUE;
    }
    unsigned short flags = 0;
    bool first = true;
};

class TraverseProxies : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        eProxy* p = isProxy(node) ? static_cast<eProxy*>(node) : nullptr;
        if (p && p->numChildren() > 0 && p->isLoaded())
        {
            // Folds the high byte into the low one: 0x0104 becomes 0x0105, and 0x05 is what goes
            // down the subtree.
            const unsigned int b = (p->noCollisionFlags | (p->noCollisionFlags >> 8)) & 0xFFFF;
            p->noCollisionFlags = (unsigned short)b;
            PropagateFlags propagate;
            propagate.flags = (unsigned short)(b & 0xFF);
            p->traverse(propagate);
        }
        return CONTINUE;
    }
};

class InvokeBegin : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        node->begin();
        return CONTINUE;
    }
};

class InvokeEnd : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        node->end();
        return CONTINUE;
    }
};

class InvokeActor : public eTraverseAction
{
public:
    explicit InvokeActor(void (*f)(eNode*)) : fn(f) {}
    int action(eNode* node) override
    {
        // With the hook unset fn is null, and the walk runs without effect.
        if (fn && isActor(node))
            fn(node);
        return CONTINUE;
    }
    void (*fn)(eNode*);
};

} // namespace

// The root must not be null here or in the passes below, whereas uploadProxies accepts a null
// root.
void setupNoCollisionFlags(eGroup* root)
{
    static eMemoryTracker::Entry* cache = nullptr;
    eMemoryTrackerScope scope("setupNoCollisionFlags", cache);
    TraverseProxies walk;
    root->traverse(walk);
}

void beginScene(eNode* root)
{
    InvokeBegin a;
    root->traverse(a);
}

void endScene(eNode* root)
{
    InvokeEnd a;
    root->traverse(a);
}

void launchScene(eNode* root)
{
    // The hook is read when the pass starts, so it has to be installed by then.
    InvokeActor a(eProxy::_Hooks.launch);
    root->traverse(a);
}

void postRestartScene(eNode* root)
{
    InvokeActor a(eProxy::_Hooks.postRestart);
    root->traverse(a);
}
