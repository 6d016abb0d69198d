// eThrowerChooser: the enemy factory's choice of thrower. An actor with an
// egg factory and up to five multi-target throwers lets its level script
// throw from all of them, from the free one farthest from both players or
// from a random free one; sends the factory's eggs to navigation points;
// and runs the present-box combo: after a pause, with enough eggs in use,
// one visible egg is told to carry a present box for a combo group.
//
// One present box exists at a time across every chooser: the box's egg
// index is shared, and remembers the factory it indexes, so that another
// chooser only learns from it that a box is out.
#pragma once

#include "engine/core/Gadget.h"

class eEggsFactory;
class eMultiTargetThrower;
class eNode;

class eThrowerChooser : public Gadget
{
    E_TYPE(eThrowerChooser)
    E_HANDLER(eThrowerChooser)
public:
    enum
    {
        MAX_THROWERS = 5,
        MAX_COMBO_GROUP = 5
    };

    eThrowerChooser();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Sends thrower i "showAtBone" and "throw" (busy or not).
    void throwFromIthChild(int i);
    void throwFromAllChildren();
    void throwFromFarthestChild();
    void throwFromRandomChild();
    bool isAnyThrowerAvailable();
    void setupComboGroup(int n);
    // Egg i of the factory walks to node i of the container (a node
    // container gadget); the counts must match.
    void gotoNaviPts(Gadget* container);

    // Set and not waiting for its throw.
    bool isFree(int i) const;

    eMultiTargetThrower* _throwers[MAX_THROWERS];
    int _numThrowers;
    int comboGroup;
    eEggsFactory* _factory;
    bool _presentPending;
    float presentPause;
    float _presentTimer;
    int _naviHelperIndex;

    // The egg carrying the present box, -1 for none, and the factory whose
    // egg that index names.
    static int _presentBoxIndex;
    static eEggsFactory* _PresentBoxFactory;

    // The node container the navigation points come in, which lives in a
    // higher module; installed by its registration.
    struct Hooks
    {
        // The number of nodes of a container, -1 for a gadget that is not one.
        int (*containerLength)(Gadget* container) = nullptr;
        // Node i, or null (out of range or freed).
        eNode* (*containerNode)(Gadget* container, int i) = nullptr;
    };
    static Hooks _Hooks;
};

extern unsigned int eThrowerChooser_ClassID;
