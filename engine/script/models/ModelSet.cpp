/*
 * Turns the text of a script's "models" property into loaded models and builds actors that share
 * them. theModelMgr looks up a set by its exact text, makes and fills it on the first request,
 * then asks it for an actor; the set hands out its models in rotation. Counted references in the
 * sets keep the models loaded until purge(), while an actor gets a cache and proxy of its own and
 * the shared track objects. The two install functions hook this into actor creation and into the
 * texture reload pass.
 */
#include "engine/script/models/ModelSet.h"

#include "engine/anim/SortTracks.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/ModelProxy.h"
#include "engine/script/classes/Script.h"

#include <iostream>
#include <string>

E_TYPE_IMPL(eModelSet, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)

eModelMgr theModelMgr;

namespace {

// The grammar's classes in the C locale: bytes above 127 are neither.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// What the track sort needs of a model.
eSortableModel sortable(eModel* m)
{
    eSortableModel s;
    s.name = m->name;
    // The track list goes by address, not as a copy, so a sort through this description works on
    // the model itself.
    s.tracks = &m->tracks;
    for (int i = 0; i < m->xforms.length(); ++i)
    {
        // Added even when null, so that an index in xformCtrls is also the xform's index. The
        // alpha controllers are listed only where they exist.
        s.xformCtrls.add(m->xforms[i].ctrl.get());
        if (m->xforms[i].alphaCtrl)
            s.floatCtrls.add(m->xforms[i].alphaCtrl.get());
    }
    for (int i = 0; i < m->meshes.length(); ++i)
        if (m->meshes[i].alphaCtrl)
            s.floatCtrls.add(m->meshes[i].alphaCtrl.get());
    if (eNode* emitter = m->sndEmiter.get())
    {
        s.sndEmiter = emitter;
        s.emitterVisCtrl = emitter->getVisCtrl();
        // Only a transform has an srpCtrl, so the type is checked before the cast.
        if (emitter->instanceOf(&eTransform::_TypeInfo))
            s.emitterSRPCtrl = static_cast<eTransform*>(emitter)->srpCtrl.get();
    }
    return s;
}

} // namespace

eModelSet::eModelSet() : nextModel(0), maxXformCount(0) {}

eModelSet::~eModelSet()
{
    models.empty();
}

void eModelSet::cacheModels(const char* text, Script* script)
{
    logStream() << "misc.models: '" << ewhite << text << enormal << "'" << eendl;
    // The whole text is the key that findModelSet() compares, so "a b" and "b a" make two separate
    // sets, each with its own loaded models.
    name = text;
    maxXformCount = 0;
    const char* p = text;
    while (isBlank(*p))
        ++p;
    while (*p)
    {
        const char* start = p;
        while (isNameChar(*p))
            ++p;
        // A character outside the grammar would stop the parse in place.
        if (p == start)
            break;
        eModel* m = cacheModel(std::string(start, size_t(p - start)).c_str(), script);
        // factory() links each cache with this largest count, not the model's own: models of 20
        // and 35 xforms give 35 for both.
        if (m->numXforms() > maxXformCount)
            maxXformCount = m->numXforms();
        while (isBlank(*p))
            ++p;
    }
    if (models.length() == 0 || *p)
        errorf("%s: Invalid <misc.models = \"%s\">.", script ? script->getName().c_str() : "", text);
}

eModel* eModelSet::findModel(const eString& modelName)
{
    for (int i = 0; i < models.length(); ++i)
        if (models[i]->name == modelName)
            return models[i];
    return nullptr;
}

eModel* eModelSet::cacheModel(const eString& modelName, Script* script)
{
    // A name written twice in the text yields one model, so it gets no extra turn in factory().
    if (eModel* m = findModel(modelName))
        return m;
    eRef<eModel> m = new eModel();
    m->load(modelName, script);
    // The first model loaded sets the order and is not sorted itself. Later ones are sorted
    // against it before they join the set, so that a track number means the same in each.
    if (models.length() > 0)
    {
        eSortableModel model = sortable(m);
        const eSortableModel base = sortable(models[0]);
        sortTracksInModel(model, base);
    }
    models.add(m);
    return m;
}

void eModelSet::copyTracksToActor(Actor* actor, eModel* model)
{
    eAnimate* clock = actor->getAnimate();
    // Appends to whatever the clock already holds. The actors of a model refer to the same track
    // objects.
    for (int i = 0; i < model->tracks.length(); ++i)
        clock->tracks.add(model->tracks[i]);
}

Actor* eModelSet::factory()
{
    // The models take turns: with three of them the indexes run 0, 1, 2, 0. The set must hold at
    // least one model, since their number is the divisor.
    eModel* model = models[int(nextModel % models.length())];
    ++nextModel;
    Actor* actor = new Actor();
    if (models[0]->numXforms() > 0)
        actor->setSRPCtrl(models[0]->xforms[0].ctrl);
    // One cache serves both sides: the actor holds it, and the proxy attached as a child node
    // draws from it.
    eModelCache* cache = new eModelCache();
    cache->link(model, actor, maxXformCount);
    actor->setModelCache(cache);
    actor->attachChild(new eModelProxy(cache), -1);
    copyTracksToActor(actor, model);
    return actor;
}

// ---------------------------------------------------------------------------
// The manager

eModelMgr::~eModelMgr()
{
    purge();
}

eModelSet* eModelMgr::findModelSet(const char* text)
{
    for (int i = 0; i < sets.length(); ++i)
        if (sets[i]->name == text)
            return sets[i];
    return nullptr;
}

eModelSet* eModelMgr::findModelSet(Actor* actor)
{
    Script* s = actor ? actor->getScript() : nullptr;
    // The null default tells a script without the property from one with a text. No actor, no
    // script and no property all end in a null set.
    const char* text = s ? s->getMiscTextProp("models", nullptr) : nullptr;
    return text ? findModelSet(text) : nullptr;
}

Actor* eModelMgr::factory(const char* text, Script* script)
{
    eModelSet* set = findModelSet(text);
    if (!set)
    {
        eRef<eModelSet> fresh = new eModelSet();
        fresh->cacheModels(text, script);
        // The array's reference keeps the set alive once fresh goes out of scope, so the plain
        // pointer stays valid for the call below.
        sets.add(fresh);
        set = fresh;
    }
    return set->factory();
}

void eModelMgr::compile()
{
    for (int i = 0; i < sets.length(); ++i)
        for (int j = 0; j < sets[i]->models.length(); ++j)
        {
            eModel* m = sets[i]->models[j];
            for (int k = 0; k < m->meshes.length(); ++k)
            {
                eModelMesh& e = m->meshes[k];
                // Only the display list step leaves out the shadow mesh; a material on that entry
                // is still uploaded.
                if (k != m->shadowMeshIndex && e.geoSet)
                    e.geoSet->compileDList(nullptr, e.skin);
                if (e.material)
                    e.material->upload();
            }
        }
}

void eModelMgr::purge()
{
    sets.empty();
}

namespace
{
// The texture reload pass's material side, over the cached models.
struct ReloadProcessor : eMaterialProcessor
{
    eReloadTextures& action;
    explicit ReloadProcessor(eReloadTextures& a) : action(a) {}
    eMaterial* processMaterial(eMaterial* material) override
    {
        action.processMaterial(material);
        // The reload works on the material in place, so the same one is answered and
        // processMaterials() leaves the mesh entry as it is.
        return material;
    }
};

void reloadModelMaterials(eReloadTextures& action)
{
    ReloadProcessor p(action);
    theModelMgr.processMaterials(&p);
}
} // namespace

// Texture reloads reach the materials of the models too.
void installModelReload()
{
    reloadTextures_modelPass = &reloadModelMaterials;
}

// Actors of a script with a "models" text are made by its shared set.
void installActorModelSets()
{
    theActorModelHooks.factory = [](const char* text, Script* script) { return theModelMgr.factory(text, script); };
}

void eModelMgr::processMaterials(eMaterialProcessor* processor)
{
    for (int i = 0; i < sets.length(); ++i)
        for (int j = 0; j < sets[i]->models.length(); ++j)
        {
            eModel* m = sets[i]->models[j];
            for (int k = 0; k < m->meshes.length(); ++k)
            {
                eModelMesh& e = m->meshes[k];
                eMaterial* answer = processor->processMaterial(e.material);
                if (answer != e.material.get())
                    e.material = answer;
            }
        }
}
