// eStarsManager: the row of collectable stars of a training course. It lays
// copies of a star actor evenly along a spline of the level, keeps the order
// in which they may be taken, takes a star when the hero comes close enough,
// counts the stars taken at the correct and at a wrong speed, fades the
// next stars in as the row is ridden, and tells the course's actor how the
// run went ("faster", "slower", "perfect", "notPerfect", "allCollected").
//
// eStarsManagerStatus: the small gadget every star actor's script carries.
// It holds the star's flags; the star's own script decides the speed
// verdict ("setCorrectSpeed", "setSpeedDiff") before the hero arrives and
// reacts to the events the status raises on it.
//
// The stars live in a group of their own under the scene's "global_env",
// outside the manager's actor; the manager holds references to them and
// leaves them in the scene when it ends.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class Actor;
class eBezierSplineNode;
class eGroup;
class eStarsManagerStatus;

class eStarsManager : public Gadget
{
    E_TYPE(eStarsManager)
    E_HANDLER(eStarsManager)
public:
    eStarsManager();
    ~eStarsManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Script-callable.
    void activate();
    void deactivate();
    void eatStar(int i);
    void activateStar(int i);
    int getNumCorrectStars() { return numCorrect; }
    int getNumIncorrectStars() { return numIncorrect; }
    void sendMessageToAll(eString name);

    // Numbers the star groups of all managers of the program.
    static int _starsGroupCounter;

    eString splineName;
    eString actorName;
    int numStars;
    int maxStarsVisible;
    float blendTime;
    bool constrainOrder;
    eBezierSplineNode* spline;
    eArray<eRef<Actor>> stars;
    eArray<eStarsManagerStatus*> statuses;
    eRef<eGroup> group;
    float collectDistance;
    int currentStar;
    int nextToEat;
    int numCorrect;
    int numIncorrect;
    bool autoEat;

private:
    void takeStar(int i);
    bool groupEnabled() const;
};

class eStarsManagerStatus : public Gadget
{
    E_TYPE(eStarsManagerStatus)
    E_HANDLER(eStarsManagerStatus)
public:
    eStarsManagerStatus();
    ~eStarsManagerStatus() override;

    void update(eAnimate* clock) override;
    void restart() override;

    // Script-callable ("canBeEaten" answers through isEatable).
    bool isEatable() { return canBeEaten; }
    void setCorrectSpeed(bool on) { correctSpeed = on; }
    bool isFirstStar() { return firstStar; }
    void setFirstStar(bool on) { firstStar = on; }
    void setSpeedDiff(int d) { speedDiff = float(d); }

    void eaten(bool correct);
    void forceMeFirst();

    float scale;
    bool wasEaten;
    bool firstStar;
    bool canBeEaten;
    bool fading;
    float fadeTime;
    float speedDiff;
    bool correctSpeed;
};

extern unsigned int eStarsManager_ClassID;
extern unsigned int eStarsManagerStatus_ClassID;
