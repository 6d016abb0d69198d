// eNaviMeshHelper: ties an enemy to the navigation meshes and to its hero.
// It owns the enemy's navigation locator, keeps the recent walking
// directions the flock controller averages, the flags the flock controller
// and the group manager read (on the mesh, clamped into the factory box),
// picks the enemy's hero every update through its eGroupCtrl and publishes
// that hero's place on the meshes in eFlockEx::_HeroNaviInfo, measures how
// far the hero stands from the boundary of its triangle, runs a script
// timer, and lets the group manager send the enemy to a navigation point.
//
// A level without navigation meshes, or a state without eGroupCtrl, cannot
// be played with it: both stop the game at begin.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

#include "game/ai/navi/NaviLocator.h"

#include <vector>

class eGroupCtrl;
class eTransform;

// The last `size` walking directions, a ring written at `cursor`.
struct eDirHistory
{
    explicit eDirHistory(int n) : size(n < 1 ? 1 : n), cursor(0) { entries.reserve(size_t(size)); }
    void add(const ePoint3& d);
    // Every stored direction to zero; the count of them stays.
    void clear();
    // The mean of the stored directions; zero when none.
    ePoint3 mean() const;

    int size;
    int cursor;
    std::vector<ePoint3> entries;
};

class eNaviMeshHelper : public Gadget
{
    E_TYPE(eNaviMeshHelper)
    E_HANDLER(eNaviMeshHelper)
public:
    eNaviMeshHelper();
    ~eNaviMeshHelper() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;

    Actor* getHero() const { return useLastNonNullHeroWhenCurrentIsNull ? lastHero : currentHero; }
    void gotoNaviPt(eTransform* node);
    void setMyPosClampedToGizmoFlag(bool b) { posClampedToGizmo = b; }
    bool checkHeroOnNavi();
    bool getHeroDistFromBoundary(float& d);

    // The script methods.
    float naviLocatorInit();
    void setCurrentSRPAsInitial();
    void startTimer() { timer = 0.0f; }
    void stopTimer() { timer = -1.0f; }
    float getElapsedTime() { return timer; }
    void rotateX(float degrees) { rotateAbout(ePoint3(1.0f, 0.0f, 0.0f), degrees); }
    void rotateY(float degrees) { rotateAbout(ePoint3(0.0f, 1.0f, 0.0f), degrees); }
    void rotateZ(float degrees) { rotateAbout(ePoint3(0.0f, 0.0f, 1.0f), degrees); }

    eNaviLocator locator;
    bool posClampedToGizmo;
    int32_t boundary;
    float surroundZone;
    float distFromCamera;
    int32_t historySize;
    eDirHistory* dirHistory;
    bool onNavi;
    float lastTargetForce;
    Actor* currentHero;
    Actor* lastHero;
    bool useLastNonNullHeroWhenCurrentIsNull;
    eGroupCtrl* groupCtrl;
    bool canChooseHero;
    bool heroOnNavi;
    float heroBoundaryDist;
    float timer;
    float time;
    eTransform* naviPoint;
    eNaviInfo initialNaviInfo;

private:
    void rotateAbout(const ePoint3& axis, float degrees);
};

extern unsigned int eNaviMeshHelper_ClassID;
