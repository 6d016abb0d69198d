/*
 * Turns script messages into throws from the attached throwers and runs the present-box cycle
 * during updates. begin finds the egg factory in its state and caches it with the index of the
 * eggs' navigation gadget; the box cycle and the navigation calls depend on both. The handler
 * routes messages to the throw and navigation methods, which message the throwers or call into the
 * eggs. A box goes from pause to activation to its egg's disappearance, and because its index and
 * factory are static, a box of one chooser holds back the others.
 */
#include "game/combat/smashing/ThrowerChooser.h"

#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "engine/anim/Animate.h"
#include "engine/core/CRand.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cstdio>

E_TYPE_IMPL(eThrowerChooser, Gadget, 0x6042114, TYPE_CLASS, &eThrowerChooser::handler, nullptr, 0)

int eThrowerChooser::_presentBoxIndex = -1;
eEggsFactory* eThrowerChooser::_PresentBoxFactory = nullptr;
eThrowerChooser::Hooks eThrowerChooser::_Hooks;

namespace
{
// The script classes of guest characters whose eggs always take combo
// group 1. None of them appears in this game.
const char* const kComboGroupOneClasses[] = {nullptr};

// The persistent float of the level list that stops present boxes.
constexpr int kNoPresentsFloat = 20;

eThrowerChooser* chooserOf(eObject* self)
{
    // The casts are unchecked, so self must be a chooser and not null.
    return static_cast<eThrowerChooser*>(static_cast<Gadget*>(self));
}

const eTypeInfo* nodeContainerType()
{
    // Finding the type by name spares this module an include of the container class, which belongs
    // to a higher one.
    return eTypeInfo::getTypeInfoByName("eNodeContainer");
}

ePoint3 positionOf(eNode* n)
{
    // Null and nodes without a transform read as the world origin.
    return n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n)->worldSRP.position : ePoint3(0.0f);
}
} // namespace

// The timer starts at zero, so the first box also waits for the full pause. The index of -1 makes
// gotoNaviPts skip the eggs until begin has looked it up.
eThrowerChooser::eThrowerChooser()
    : _throwers{}, _numThrowers(MAX_THROWERS), comboGroup(1), _factory(nullptr), _presentPending(false),
      presentPause(60.0f), _presentTimer(0.0f), _naviHelperIndex(-1)
{
}

int eThrowerChooser::handler(eObject* self, eMsg* msg)
{
    typedef eThrowerChooser T;
    // The enum branch comes before the test of self because it describes the class and touches no
    // instance.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumListener3("gotoNaviPts", &eThrowerChooser::handler, nodeContainerType());
            e->enumStatus("isAnyThrowerAvailable", nullptr);
            e->enumEvent("comboDone", nullptr);
            e->enumMsg("throwFromAllChildren", nullptr);
            e->enumMsg("throwFromFarthestChild", nullptr);
            e->enumMsg("throwFromRandomChild", nullptr);
            e->enumAutoIProp3("numThrowers", E_OFFSETOF(T, _numThrowers), MAX_THROWERS);
            e->enumAutoIProp3("comboGroup", E_OFFSETOF(T, comboGroup), 1);
            e->enumAutoFProp3("presentPause", E_OFFSETOF(T, presentPause), 60.0f);
            enumMethod<&T::setupComboGroup>(e, "setupComboGroup", &_TypeInfo);
            for (int i = 0; i < MAX_THROWERS; ++i)
            {
                // The property names live as long as the class record.
                static char names[MAX_THROWERS][20];
                // Names count from one and slots from zero: "thrower3" is bound to _throwers[2],
                // two pointers past the start of the array.
                std::snprintf(names[i], sizeof names[i], "thrower%i", i + 1);
                e->enumAutoGProp3(names[i], int(E_OFFSETOF(T, _throwers) + i * sizeof(eMultiTargetThrower*)),
                                  &eMultiTargetThrower::_TypeInfo);
            }
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eThrowerChooser* g = chooserOf(self);
    if (msg->equals("throwFromAllChildren"))
        g->throwFromAllChildren();
    else if (msg->equals("throwFromFarthestChild"))
        g->throwFromFarthestChild();
    else if (msg->equals("throwFromRandomChild"))
        g->throwFromRandomChild();
    else if (msg->equals("gotoNaviPts"))
    {
        // Heard on the actor: the value is the container of the points.
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        // The type is checked before the cast. A value that is no gadget is dropped, yet the
        // message still counts as handled.
        if (v && v->instanceOf(&Gadget::_TypeInfo))
            g->gotoNaviPts(static_cast<Gadget*>(v));
    }
    else
        return Gadget::handler(self, msg);
    return 1;
}

// ---------------------------------------------------------------------------
// Lifecycle

void eThrowerChooser::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    if (_numThrowers == 0)
        error("_numThrowers = 0");
    // The literal is broken after the first escape because a hex escape takes in every hex digit
    // that follows, and the next letter is an e.
    if (_numThrowers > MAX_THROWERS)
        error("Mo\xBF" "e by\xE6" " maksymalnie %i naviPoints w EnemyFactory.", int(MAX_THROWERS));
    // Throwers set beyond the configured count are marked as reserve: with _numThrowers at 3 these
    // are slots 3 and 4. A negative count starts at slot 0.
    for (int i = _numThrowers < 0 ? 0 : _numThrowers; i < MAX_THROWERS; ++i)
        if (_throwers[i])
            _throwers[i]->reserve = true;
    _factory = static_cast<eEggsFactory*>(findGadget(state, &eEggsFactory::_TypeInfo));
    if (!_factory)
        error("need eEggsFactory.");
    theGroupManager.registerEFactory(_factory->getActor());
    // The index is read from the first egg and used for each of them, which works because the eggs
    // are clones of one prototype. An empty pool answers 0, which passes the test below, so
    // gotoNaviPts checks the gadget's type again.
    _naviHelperIndex = _factory->getEggGadgetIndex(&eNaviMeshHelper::_TypeInfo);
    if (_naviHelperIndex < 0)
        error("need eNaviMeshHelper in egg.");
    if (comboGroup > MAX_COMBO_GROUP)
        errorfAt("ThrowerChooser", 71, "comboGroup(%i) out of range. max %i.", comboGroup, int(MAX_COMBO_GROUP));
}

void eThrowerChooser::end(Actor* a, State* state)
{
    // A box of this chooser's factory is forgotten with it.
    if (_PresentBoxFactory && _PresentBoxFactory == _factory)
    {
        _presentBoxIndex = -1;
        _PresentBoxFactory = nullptr;
    }
    Gadget::end(a, state);
}

// Unlike end, this clears the shared box whichever factory it belongs to.
void eThrowerChooser::restart()
{
    _presentBoxIndex = -1;
    _PresentBoxFactory = nullptr;
    _presentPending = false;
    _presentTimer = 0.0f;
}

int eThrowerChooser::getStatus(const eString& name, eObject* argument)
{
    if (name == "isAnyThrowerAvailable")
        return isAnyThrowerAvailable() ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

// ---------------------------------------------------------------------------
// Throws

bool eThrowerChooser::isFree(int i) const
{
    return i >= 0 && i < MAX_THROWERS && _throwers[i] && !_throwers[i]->throwRequested;
}

bool eThrowerChooser::isAnyThrowerAvailable()
{
    // The count is a script property and may exceed the array, so both limits are tested: a count
    // of 8 still stops after slot 4.
    for (int i = 0; i < _numThrowers && i < MAX_THROWERS; ++i)
        if (isFree(i))
            return true;
    return false;
}

void eThrowerChooser::throwFromIthChild(int i)
{
    if (i < 0 || i >= MAX_THROWERS || !_throwers[i])
        return;
    // The thrower is told to show at its bone first and to throw second.
    sendv(_throwers[i], "showAtBone");
    sendv(_throwers[i], "throw");
}

// Throwers still waiting for an earlier throw are messaged too; the farthest and random choices
// skip them through isFree.
void eThrowerChooser::throwFromAllChildren()
{
    for (int i = 0; i < _numThrowers && i < MAX_THROWERS; ++i)
        throwFromIthChild(i);
}

// Scores each free thrower by the sum of its squared distances to both players and throws from the
// highest. Without two players nothing is thrown.
void eThrowerChooser::throwFromFarthestChild()
{
    // A second slot without an actor counts as no second player.
    Actor* p0 = theMPGame.numPlayers >= 2 ? theMPGame.getPlayer(0) : nullptr;
    Actor* p1 = theMPGame.numPlayers >= 2 ? theMPGame.getPlayer(1) : nullptr;
    if (!p0 || !p1)
        return;
    const ePoint3 a = p0->worldSRP.position, b = p1->worldSRP.position;
    int best = -1;
    float bestS = 0.0f;
    for (int i = 0; i < _numThrowers && i < MAX_THROWERS; ++i)
    {
        if (!isFree(i))
            continue;
        eMultiTargetThrower* t = _throwers[i];
        // The distance is measured from the linked bone when there is one, otherwise from the
        // thrower's actor.
        const ePoint3 p = positionOf(t->linkBone ? static_cast<eNode*>(t->linkBone) : static_cast<eNode*>(t->getActor()));
        const ePoint3 da = p - a, db = p - b;
        // Squares favour a thrower far from one player: distances 5 and 1 give 26 and beat 4 and 3
        // with 25, although their plain sum is smaller.
        const float s = da.x * da.x + da.y * da.y + da.z * da.z + db.x * db.x + db.y * db.y + db.z * db.z;
        // The strict comparison keeps the lower slot on a tie.
        if (s > bestS)
        {
            bestS = s;
            best = i;
        }
    }
    if (best >= 0)
        throwFromIthChild(best);
}

void eThrowerChooser::throwFromRandomChild()
{
    const int n = _numThrowers < MAX_THROWERS ? _numThrowers : int(MAX_THROWERS);
    if (n <= 0)
        return;
    // The engine's own C-library-style sequence: runs repeat on every host.
    const int r = eCRand::rand() % n;
    // Starts at the random slot and wraps round, so a free thrower is found whenever there is one.
    // With n = 3 and r = 2 the slots are tried as 2, 0, 1. When several are busy, the free slot
    // after them is picked more often.
    for (int k = 0; k < n; ++k)
    {
        const int i = (r + k) % n;
        if (isFree(i))
        {
            throwFromIthChild(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Present boxes

void eThrowerChooser::setupComboGroup(int n)
{
    // Zero or less stores group 0, which keeps update from activating boxes.
    if (n <= 0)
    {
        comboGroup = 0;
        return;
    }
    // Past level 2 the argument matters only by being positive: n = 2 gives group 2 on level 2 and
    // group 5 on level 3.
    comboGroup = theGame.getCurrentLevel() > 2 ? int(MAX_COMBO_GROUP) : n;
    // The class test needs a loaded egg, so it has an effect only once the factory has filled its
    // pool.
    Actor* first = _factory && _factory->numLoaded() > 0 ? _factory->getIthEgg(0) : nullptr;
    if (first)
        for (const char* c : kComboGroupOneClasses)
            if (c && first->isKindOf(c))
                comboGroup = 1;
}

void eThrowerChooser::update(eAnimate* clock)
{
    // Without a clock no time passes, but the rest of the update still runs.
    const float delta = clock ? clock->getDelta() : 0.0f;
    if (!_factory)
        return;
    // The shared index means something only within the factory it was taken from, so a chooser
    // with another factory must not look up an egg with it.
    const bool mine = _PresentBoxFactory == _factory;
    if (_presentBoxIndex >= 0 && _presentPending && mine)
    {
        Actor* egg = _factory->getIthEgg(_presentBoxIndex);
        // The box lasts as long as its egg is visible. Clearing the shared pair here lets the
        // pause start counting in this same update.
        if (!egg || !egg->isVisible())
        {
            _presentBoxIndex = -1;
            _PresentBoxFactory = nullptr;
            _presentPending = false;
        }
    }
    const int v = eStoredFloatToInt(theGame.getPersistentFloat(kNoPresentsFloat));
    if (_presentBoxIndex < 0 && comboGroup > 0 && v < 1)
    {
        // The update that completes the pause still returns: at 59.9 of 60 a delta of 0.2 gives
        // 60.1, and the search for an egg begins on the next update. The timer then stays there,
        // so the search repeats until an egg qualifies.
        if (_presentTimer < presentPause)
        {
            _presentTimer += delta;
            return;
        }
        if (_presentPending)
            return;
        const int count = _factory->numLoaded();
        // At least half the eggs, rounded up, must be in use: 2 of 3, 2 of 4 or 3 of 5.
        if (_factory->getNumUsedEggs() < (count + 1) / 2)
            return;
        for (int i = 0; i < count; ++i)
        {
            Actor* egg = _factory->getIthEgg(i);
            // An egg without a fourth field counts as one without a box.
            if (egg && egg->isVisible() && egg->fields.length() > 3 && egg->fields[3].i != 0)
            {
                // The state is written before the message goes out, so code running during the
                // send already finds the box taken.
                _presentBoxIndex = i;
                _PresentBoxFactory = _factory;
                _presentPending = true;
                _presentTimer = 0.0f;
                sendf(egg, "activatePresentBox", float(comboGroup));
                return;
            }
        }
        return;
    }
    // Reached with no box out while boxes are switched off. Time still counts, so a pause that has
    // passed by then need not be waited for again when a combo group is set.
    if (_presentBoxIndex < 0)
        _presentTimer += delta;
}

// ---------------------------------------------------------------------------
// Navigation points

void eThrowerChooser::gotoNaviPts(Gadget* nc)
{
    // Without the installed hook the length reads as -1, the same as for a gadget that is no
    // container, and the call does nothing.
    const int count = _Hooks.containerLength ? _Hooks.containerLength(nc) : -1;
    if (count < 0 || !_factory)
        return;
    const int eggs = _factory->numLoaded();
    if (count != eggs)
        error("nc->getCount(%i) != numEnemiesOnScene(%i)", count, eggs);
    for (int i = 0; i < count; ++i)
    {
        eNode* node = _Hooks.containerNode ? _Hooks.containerNode(nc, i) : nullptr;
        Actor* egg = _factory->getIthEgg(i);
        if (!node || !node->instanceOf(&eTransform::_TypeInfo))
        {
            const eString ownerName = nc->getActor() ? nc->getActor()->getFullName() : eString("");
            error("naviPoint \"%s\"\n    in \"%s.%s[%i]\"\n    is not a eTransform (got %s).",
                  node ? node->getFullName().c_str() : "<null>", ownerName.c_str(), nc->getName().c_str(), i,
                  node ? node->getType()->name : "<null>");
        }
        // Eggs that are gone or lack a gadget at the cached index are passed over, and the
        // remaining pairs are still handled.
        if (!egg || _naviHelperIndex < 0 || _naviHelperIndex >= egg->gadgets.length())
            continue;
        Gadget* g = egg->gadgets[_naviHelperIndex];
        if (g && g->instanceOf(&eNaviMeshHelper::_TypeInfo))
            static_cast<eNaviMeshHelper*>(g)->gotoNaviPt(static_cast<eTransform*>(node));
    }
}
