// theUIDrawer: draws every UI screen over the game, in priority order (a
// higher priority covers a lower one), and decides each frame which screens
// are seen and take input: scripts push priority thresholds below which
// screens are hidden (faded out over 10 frames), disabled (no input) or
// locked (no accept and cancel); "below" is strict. It also draws the
// pointer cursor ("ui\cursor.exui", faded in over 17 frames while a screen
// under the top one wants it), the tooltip box of the selected node
// ("ui\tooltip.exui", after 5 frames, opening from the cursor towards the
// screen centre, moved below or above the node where it would hide it), and
// the loading screen through its hook; and it gives the
// short rumble of menu selections.
//
// The drawer draws inside the UI manager's overlay through a draw-proxy
// node. Without a cursor document there is no cursor work at all; a tooltip
// document of another shape switches tooltips off with a warning.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/app/FocusCallback.h"
#include "engine/render/DrawProxy.h"
#include "engine/ui/LoadingScreenSeam.h"

class eDrawContext;
class eUIAsset;
class eUIImage;
class eUINode;
class eUIRoot;

// The loading screen's hook. drawLoadingScreen runs from the drawer's draw
// on the main thread, after the screens and the cursor; start answers the
// time the loading screen wants (0 without a hook). The loading screen
// installs itself with setIDrawLoadingScreen(this) and removes itself with
// setIDrawLoadingScreen(nullptr) before it goes.
class eUIDrawer : public Gadget, public eDrawProxyTarget, public eFocusCallback
{
    E_TYPE(eUIDrawer)
    E_HANDLER(eUIDrawer)
public:
    struct RootEntry
    {
        eUIRoot* root; // not counted: a screen unregisters when destroyed
        float priority;
    };

    eUIDrawer();
    ~eUIDrawer() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;

    void draw(eDrawContext* dc) override;
    virtual void postUpdate();
    // Without drawing: the last picture the next draw will show opaque over
    // the whole screen (engine/ui/UICover.h), or null.
    eUIImage* findCover() const;
    // With "-uireload" the drawer listens to the window's focus from begin
    // to end: regaining it reloads every screen.
    void onFocusLost() override {}
    void onFocusRestored() override;

    void registerRoot(eUIRoot* root, float priority);
    bool isRegistered(eUIRoot* root) const;
    // Keeps the order of the others.
    void unregisterRoot(eUIRoot* root);
    int getNumRoots() const { return _roots.count; }
    eUIRoot* getRoot(int i) const { return _roots[i].root; }

    void hideAllBelow(float p);
    void revealAllBelow(float p);
    void disableAllBelow(float p);
    void enableAllBelow(float p);
    void lockAllBelow(float p);
    void unlockAllBelow(float p);

    void showTooltip(eUIRoot* root, eUINode* node, bool show);
    void padVibrate();
    bool isCursorNeeded() const;

    void playCursorEffect(eString name, bool forward, bool restart);
    void restoreCursor();
    void switchCursorToNormal();
    void cursorGotWand(float t);
    void cursorGotWandStrong(float t);
    void forceCursorDisplay(bool on) { _forceCursorDisplay = on; }

    void setIDrawLoadingScreen(eIDrawLoadingScreen* hook) { _loadingScreen = hook; }
    eIDrawLoadingScreen* getIDrawLoadingScreen() const { return _loadingScreen; }
    float startLoadingScreen();
    void endLoadingScreen();

    void compileAllRoots();
    void updateVibration(float step);

    bool isTooltipShown() const { return _tooltipShown; }
    bool tooltipsEnabled() const { return _tooltipsOk; }
    eUIAsset* getCursorAsset() const { return _cursorAsset.get(); }
    eUIAsset* getTooltipAsset() const { return _tooltipAsset.get(); }
    ePoint2 getTooltipPosition() const;
    ePoint2 getTooltipSize() const;

    eArray<RootEntry> _roots;
    eRef<eDrawProxy> _drawProxy;
    eArray<float> _hideThresholds;
    eArray<float> _disableThresholds;
    eArray<float> _lockThresholds;
    ePoint2 _cursorPos;
    float _wandClock;
    eRef<eUIAsset> _cursorAsset;
    eRef<eUIAsset> _tooltipAsset;
    float _cursorBlend;
    bool _reloadOnFocus;
    bool _running;
    bool _editorSwitch;
    eIDrawLoadingScreen* _loadingScreen; // not owned
    bool _cursorFollowsPointer;
    bool _strongWand;
    bool _forceCursorDisplay;
    bool _cursorPressed;
    float _vibrationClock;
    float _tooltipClock;
    bool _tooltipShown;
    int _tooltipQuadrant;
    eRef<eUINode> _tooltipNode;
    eRef<eUIRoot> _tooltipRoot;
    eString _cursorEffect;
    bool _tooltipsOk; // the tooltip document has the expected shape

    static const char* const CURSOR_FILE;
    static const char* const TOOLTIP_FILE;

private:
    void setUpTooltip();
    void positionTooltip();
    void wand(float t, bool strong);
    static float frameStep();
    // Screen i's global blend once postUpdate has faded it by dt.
    float blendAfterUpdate(int i, float dt) const;
};

extern eUIDrawer theUIDrawer;
extern unsigned int eUIDrawer_ClassID;
