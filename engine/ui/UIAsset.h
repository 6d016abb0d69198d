// eUIAsset: one UI layout document (".exui") in memory: the top-level nodes
// in drawing order, the top-level named effects, and the effects playing
// now. Screens, the UI drawer, the loading screen and cross-reference nodes
// own assets: once per frame they advance them with the scene's animation
// step (frames), draw them, and start, reverse and query effects by name.
// The asset sends no messages; its owner watches the effects it starts.
//
// Layout files are outside data: a file that refers to itself (directly or
// through others), layouts nested past MAX_NESTING files, a truncated or
// malformed document: each is a clear error naming the file, and load
// answers null.
//
// No lock is taken: an owner that uses one asset from two threads (the
// loading screen) keeps the calls apart itself.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eDrawContext;
class eUIEffect;
class eUINode;
class eUIXrefNode;

class eUIAsset : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }

    enum
    {
        MAX_NESTING = 8, // layouts inside layouts, the outermost included
        BACKWARD_RESTART_STEP = 6112 // frames a backward restart advances first
    };

    struct PlayedEffect
    {
        eRef<eUIEffect> effect;
        int backward; // 0 forward, 1 backward
    };

    eUIAsset();
    eUIAsset(eUIAsset& source, eCloner& cloner);
    ~eUIAsset() override;

    // The asset's own type record (a subtype of eUIAsset carrying the
    // editable fields its document declares).
    const eTypeInfo* getType() const override;
    eObject* clone(eCloner& cloner) override;
    bool postEdit() override;

    virtual void restart();
    virtual void draw(eDrawContext* dc, const ePoint4& clip, float blend);
    virtual void playEffect(eUIEffect* effect, bool forward, bool restart);

    // Reads the layout at path, expecting type (the eUIAsset record) or a
    // subclass; null after an error naming the file.
    static eRef<eUIAsset> load(eString path, const eTypeInfo* type);
    const eString& getFileName() const { return _fileName; }
    // For an asset built in code that a writer stores under this name.
    void setFileName(const eString& name) { _fileName = name; }
    eNgTypeEditabler* getTypeEditabler() { return &_editabler; }

    void addNode(eUINode* node);
    void addEffect(eUIEffect* effect);
    // Makes x the parent of every top-level node.
    void setParent(eUIXrefNode* x);
    eUIXrefNode* getParent() const { return _parent; }

    // The index of the first top-level effect called name; the effect count
    // (with a warning) when there is none.
    int findEffect(eString name);
    // The first top-level effect called name; null, or fatal when mustExist.
    eUIEffect* getEffect(eString name, bool mustExist);
    // Depth-first searches; a top-level composite is never the answer.
    eUIEffect* findAnyLevelEffectByType(const eTypeInfo* type);
    eUIEffect* findAnyLevelEffectByName(const eString& name);

    void playEffectByName(eString name, bool forward, bool restart);
    // Reverses a playing effect.
    void breakEffect(eString name);
    bool isPlayingEffect(const eString& name) const;
    int getNumPlaying() const { return _playing.count; }

    void update(float dt);

    int getNumNodes() const { return _nodes.count; }
    eUINode* getNode(int i) const { return _nodes[i]; }
    int getNumEffects() const { return _effects.count; }
    eUIEffect* getEffectAt(int i) const { return _effects[i]; }

    eNgTypeEditabler _editabler;
    eUIXrefNode* _parent; // not owned
    eArray<eRef<eUIEffect>> _effects;
    eArray<eRef<eUINode>> _nodes;
    eString _fileName;
    eArray<PlayedEffect> _playing;

private:
    int ownerOffset() const;
};

template <>
struct eIsRelocatable<eUIAsset::PlayedEffect> : std::true_type
{
};

extern unsigned int eUIAsset_ClassID;
