// Model sets: script actors whose script declares a "models" misc value are
// not loaded as trees of their own. Every distinct value of that text names a
// set of models loaded once and shared by every actor that declares the same
// text; all models of a set share the first model's track order. The global
// manager keeps the sets of the current level and makes the actors: each gets
// a model cache of its own, a model proxy that draws it, the model's tracks
// and the model's root controller.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/models/Model.h"

class Actor;
class Script;
class eMaterial;

// A pass over materials that may answer a material with another (the texture
// reloading's).
class eMaterialProcessor
{
public:
    virtual ~eMaterialProcessor() = default;
    virtual eMaterial* processMaterial(eMaterial* material) = 0;
};

class eModelSet : public eRefCounter
{
    E_TYPE(eModelSet)
public:
    eModelSet();
    ~eModelSet() override;

    // Fills the set from the text: model names of letters, digits and '_',
    // separated by white space.
    void cacheModels(const char* text, Script* script);
    // The set's model of that name, loaded and added when new.
    eModel* cacheModel(const eString& modelName, Script* script);
    eModel* findModel(const eString& modelName);
    // A new actor drawing the next model of the set (the models take turns).
    Actor* factory();
    static void copyTracksToActor(Actor* actor, eModel* model);

    eString name;
    int nextModel;
    int maxXformCount;
    eArray<eRef<eModel>> models;
};

class eModelMgr
{
public:
    ~eModelMgr();

    Actor* factory(const char* text, Script* script);
    eModelSet* findModelSet(const char* text);
    // The set of the actor's script "models" text, or null.
    eModelSet* findModelSet(Actor* actor);
    // Compiles the sets' geo sets (not the shadow meshes') and uploads
    // their materials; after a level has loaded its actors.
    void compile();
    void purge();
    // Every mesh entry's material becomes the processor's answer for it.
    void processMaterials(eMaterialProcessor* processor);

    eArray<eRef<eModelSet>> sets;
};

extern eModelMgr theModelMgr;
extern unsigned int eModelSet_ClassID;
