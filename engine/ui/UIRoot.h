// eUIRoot: a screen of the user interface, the gadget a script actor
// declares in a state to show one page (a menu, a dialog, a HUD element).
//
// At begin it loads its layout document and registers with the drawer
// (theUIDrawer) under its priority; the drawer draws every registered
// screen each frame and decides which of them may take input. While its
// state is active the screen advances its effects and its layout, reads the
// controller and reports what the player does to its actor as the message
// "action" (getActionID names it), and "endPlayEffect" when one of its
// registered effects ends (getLastEffect, getLastDirection).
//
// Input (checkObserved): the accept (A) and cancel (B) buttons give
// "accept" and "cancel". While a registered effect that blocks input plays
// forward (the screen unfolds), a press of A or B finishes it at once and
// then acts as it would on the unfolded screen, so nothing given early is
// lost; while one plays backward (the screen folds away) input waits; the observed nodes (those with a pressed, depressed
// or select action) are selected by the pointer, or under button control
// ("-usebuttons") by stepping through the traversal order with the stick or
// the cross pad; A over a selected node presses it. Every action fires on
// the frame its button goes down, never while it stays down. The traversal
// order is filled in layout order whenever the screen collects its nodes;
// screens built in code add their nodes to it through observe.
//
// The controller is read through the application's input manager; menu
// sounds are requests on the scene's ambient emitter (looked up when they
// play), recorded and played by the sound engine; the selection rumble goes
// through the drawer.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eDrawContext;
class eNode;
class eUIAsset;
class eUIEffect;
class eUINode;
class eUIParallelEffect;

class eUIRoot : public Gadget
{
    E_TYPE(eUIRoot)
    E_HANDLER(eUIRoot)
public:
    enum PlayingDirection : int
    {
        FORWARD = 0,
        BACKWARD = 1
    };
    enum TraversionType : int
    {
        HORIZONTAL_LIST = 0,
        VERTICAL_LIST = 1,
        GRID = 2
    };
    enum TraversionDirection : int
    {
        DIR_LEFT = 0,
        DIR_RIGHT = 1,
        DIR_UP = 2,
        DIR_DOWN = 3
    };
    enum OnSelectEffectProcessingType : int
    {
        PLAY_FORWARD_BACKWARD = 0,
        LOOP_WHILE_ACTIVE = 1
    };
    // Drawing status (see draw).
    enum Status : int
    {
        STATUS_UPDATED = 0,
        STATUS_ENTERED_OR_LEFT = 1,
        STATUS_ZOMBIE = 2,
        STATUS_RESTARTED = 3
    };
    // Logical buttons of the input manager the screen reads.
    enum
    {
        BUTTON_ACCEPT = 0,
        BUTTON_CANCEL = 1,
        BUTTON_UP = 12,
        BUTTON_LEFT = 13,
        BUTTON_RIGHT = 14,
        BUTTON_DOWN = 15
    };

    struct EffectInfo
    {
        eRef<eUIEffect> effect;
        eString endForwardAction;
        eString endBackwardAction;
        eString name;
        bool blocksInput;
    };
    struct PlayedEffect
    {
        int record; // index in _effectInfos
        int direction;
    };
    struct QueuedEffect
    {
        eString name;
        int direction;
        bool restart;
    };
    struct KeyLink
    {
        int button;
        eString action;
        bool held;
    };
    // Links left, right, up and down: positions in _traversionOrder, -1 none.
    struct TraversionDefinition
    {
        int links[4];
    };

    eUIRoot();
    ~eUIRoot() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // --- Added virtual operations ---------------------------------------------
    virtual void draw(eDrawContext* dc);
    // True while draw is eUIRoot::draw: the root asset drawn once with the
    // global blend. A screen that draws otherwise answers false, and no
    // picture of it is taken to cover the screen (engine/ui/UICover.h).
    virtual bool drawsAssetOnly() const { return true; }
    virtual void playEffect(const eString& name, int direction, bool restart);
    virtual void checkObserved(eAnimate* clock);
    virtual void processAction(const eString& name);
    virtual void compileAssets();

    // --- Layout ------------------------------------------------------------------
    void addNode(eUINode* node, const ePoint2& position, const ePoint2& maxSpace);
    // Rebuilds the asset, named and observed lists (breadth first) and fills
    // the traversal order with the observed nodes in that order.
    void collectAssetsAndNamedNodes();
    // Fatal when no named node has the name.
    eUINode* findNode(const eString& name);
    // The first named node of that name gets the text when it is a text
    // area; another kind of node is left alone with a warning.
    void setTextField(eString name, eStringW text);
    eUIAsset* findAsset(eString name);
    eUIAsset* getRootAsset() const { return _rootAsset.get(); }
    // A screen that lives inside another screen's document (the document of
    // one of its cross-reference nodes): begin takes that document instead
    // of loading rootAssetFilename, and the screen is not registered with
    // the drawer and neither reads input nor advances the document itself:
    // the outer screen draws and advances the document and hears its input,
    // passing on what the inner screen handles.
    void embedIn(eUIAsset* document);
    bool isEmbedded() const { return _embedded; }

    // --- Effects -----------------------------------------------------------------
    void addEffect(const eString& name, eUIEffect* effect, const eString& endForwardAction,
                   const eString& endBackwardAction, bool blocksInput);
    // Forgets every record and what was playing (the queue stays).
    void removeAllEffects();
    void playEffectQueued(eString name, int direction, bool restart);
    eString getLastEffect() const { return _lastEffect; }
    int getLastDirection() const { return _lastDirection; }
    void playAssetEffect(eString asset, eString effect, bool forward, bool restart);
    void initAssetEffect(eString asset, eString effect, bool atStart);
    void breakAssetEffect(eString asset, eString effect);
    bool isAssetPlayingEffect(eString asset, eString effect);

    // --- Actions -------------------------------------------------------------------
    void _processAction(const eString& name);
    const eString& getActionID() const { return _actionID; }
    eString getActionIDCopy() const { return _actionID; }

    // --- Editable fields of the root asset --------------------------------------
    float getRootEditableFloat(eString field);
    void setRootEditableFloat(eString field, float value);
    void setRootEditablePoint2(eString field, ePoint2 value);

    // --- Switches --------------------------------------------------------------------
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }
    void setSteeringEnabled(bool on) { _steeringEnabled = on; }
    bool isSteeringEnabled() const { return _steeringEnabled; }
    void setLocked(bool on) { _locked = on; }
    bool isLocked() const { return _locked; }
    void setUsingCursor(bool on) { _usingCursor = on; }
    bool isUsingCursor() const { return _usingCursor || _hasActiveObserved; }
    void setGlobalBlend(float b) { _globalBlend = b; }
    float getGlobalBlend() const { return _globalBlend; }
    void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    bool isZombie() const { return _status >= STATUS_ZOMBIE; }
    int getStatusValue() const { return _status; }
    // UI nodes scale their default sizes by it; always 1.
    static float getScreenScale() { return 1.0f; }

    // --- Navigation ------------------------------------------------------------------
    void updateEffect(bool active, eUIEffect* effect, int type, float step);
    // Under button control only.
    void addKeyLink(int button, const eString& action);
    void removeAllObserved();
    void setTraversionType(int type) { _traversionType = type; }
    void clearTraversionGrid();
    eString getCurrentTraversed();
    // Screens built in code offer their nodes for selection here: the node
    // gets the action (pressed), select and deselect names and the
    // selection effect (kept alive by the screen) with its processing type,
    // and joins the observed nodes and the end of the traversal order; an
    // inactive one is drawn but cannot be selected. Observing a node again
    // only changes what it carries.
    void observe(const eString& name, eUINode* node, eUIEffect* effect, bool active, int processingType,
                 const eString& selectName, const eString& deselectName);
    // Every observed node of that action name becomes selectable or not.
    void setObservedActive(eString name, bool active);
    // The pad's grid link from one observed action to another in a
    // direction (TraversionDirection); with both set, the way back too.
    void setGridDefinition(const eString& from, int direction, const eString& to, bool both);
    // The pad's traversal moves to the observed node of that action.
    void setCurrentTraversed(const eString& name);
    int getCurrentTraversedIndex() const { return _currentTraversed; }
    const eArray<eUINode*>& getObservedNodes() const { return _observedNodes; }
    const eArray<eUINode*>& getNamedNodes() const { return _namedNodes; }
    const eArray<eUIAsset*>& getAssets() const { return _assets; }
    int getNumEffectInfos() const { return _effectInfos.count; }
    const EffectInfo& getEffectInfo(int i) const { return _effectInfos[i]; }
    int getNumPlayedEffects() const { return _playedEffects.count; }
    const PlayedEffect& getPlayedEffect(int i) const { return _playedEffects[i]; }
    int getNumQueuedEffects() const { return _queuedEffects.count; }

    // The select rectangle hit test of pointer control, in UI units.
    static bool hitsSelectArea(eUINode* node, const ePoint2& cursor);

    // Menu sound requests: the sample and the emitter (the scene's ambient
    // emitter node) it was asked on. The sound engine installs _LoadSound,
    // which a screen's begin calls for each of its two samples (screens
    // begin while a level loads, when files may be read), and _PlaySound to
    // play them; the last MAX_SOUND_REQUESTS stay for inspection.
    struct SoundRequest
    {
        eString sample;
        const eNode* emitter;
    };
    enum
    {
        MAX_SOUND_REQUESTS = 64
    };
    static eArray<SoundRequest> _SoundRequests;
    static void (*_LoadSound)(const eString& sample);
    static void (*_PlaySound)(eNode* emitter, const eString& sample);

    // Sample names of the menu sounds.
    static const char* const SELECT_SAMPLE;
    static const char* const ACCEPT_SAMPLE;

    // --- Fields --------------------------------------------------------------------------
    eArray<EffectInfo> _effectInfos;
    eArray<PlayedEffect> _playedEffects;
    eArray<QueuedEffect> _queuedEffects;
    eRef<eUIParallelEffect> _restartEffect;
    eString _lastEffect;
    int _lastDirection;
    float priority;
    bool forceCommonGroup;
    eArray<int> _traversionOrder;
    eArray<TraversionDefinition> _traversionGrid;
    int _traversionType;
    bool _directionHeld;
    int _currentTraversed;
    eArray<KeyLink> _keyLinks;
    bool _cancelHeld;
    bool _acceptHeld;
    // Both A and B have been up since the current opening began: only a
    // press after that finishes it (one held over from what opened the
    // screen does not).
    bool _pressArmed = false;
    bool _blockInputDuringEffects;
    bool _enabled;
    bool _traceActions;
    eString _acceptSample;
    eString _selectSample;
    int _status;
    bool _steeringEnabled;
    bool _locked;
    float _globalBlend;
    bool _visible;
    bool _usingCursor;
    bool _hasActiveObserved;
    eRef<eUIAsset> _rootAsset;
    eString rootAssetFilename;
    eArray<eUIAsset*> _assets;
    eArray<eUINode*> _namedNodes;
    eArray<eUINode*> _observedNodes;
    // The selection effects given to observe: nodes point at them weakly.
    eArray<eRef<eUIEffect>> _observedEffects;
    eString _actionID;
    bool _embedded = false;

protected:
    // Asks the scene's ambient emitter for a menu sound (see _PlaySound).
    void playSample(const eString& sample);

private:
    bool blocked() const;
    bool mayAct() const { return !blocked() && _steeringEnabled; }
    // A fresh press of A or B while an opening (an effect played forward)
    // blocks the input: it finishes the opening and then acts.
    bool pressFinishesOpening() const;
    // The traversal position of the observed node of that action, or -1.
    int traversalPositionOf(const eString& name) const;
};

extern unsigned int eUIRoot_ClassID;
