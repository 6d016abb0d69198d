/*
 * Breeds a foal's look from two parents by copying each listed part's choice from the parent named
 * in a fixed table. begin finds the three customisers, restart compares their banks, and the
 * "next" action gives the second parent a random look before generateFoal mixes again. Scripts can
 * supply their own three customisers through performCrossbreading2, which then replace the ones
 * found in begin.
 */
#include "game/custom/UICrossbreeding2.h"

#include "engine/core/EnumMsg.h"
#include "game/custom/CustomizationBank.h"
#include "game/custom/Customizator.h"
#include "game/custom/HorseAndRiderOnOrtho.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eUICrossbreeding2, eUIRoot, 0xA1AAA518, TYPE_CLASS, &eUICrossbreeding2::handler, nullptr, 0)

namespace
{
enum Parent
{
    FROM_HERO,
    FROM_SECOND
};

// The part is looked up by this name in the foal's bank, so a row takes effect only where the bank
// has a part so named.
struct Inherited
{
    const char* part;
    Parent from;
};

// In this order.
const Inherited kInheritance[] = {{"COAT", FROM_HERO},   {"HEAD_PATTERN", FROM_SECOND}, {"LEG_PATTERN", FROM_HERO},
                                  {"EYES", FROM_HERO},   {"MANE", FROM_SECOND},         {"TAIL", FROM_HERO},
                                  {"COAT_PATTERN", FROM_SECOND}};
} // namespace

eUICrossbreeding2::eUICrossbreeding2() : warnMissingParts(false), useCrossbreadingActors(true) {}

eUICrossbreeding2::~eUICrossbreeding2() = default;

int eUICrossbreeding2::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("useCrossbreadingActors", int(offsetof(eUICrossbreeding2, useCrossbreadingActors)), true);
        enumMethod<&eUICrossbreeding2::performCrossbreading2>(e, "performCrossbreading2", &_TypeInfo);
    }
    return eUIRoot::handler(self, msg);
}

// Returns null for a missing actor without a message, and with an error when the actor lacks the
// gadget. The role only serves that message.
eCustomizator* eUICrossbreeding2::findCustomizator(const char* role, Actor* a)
{
    if (!a)
        return nullptr;
    Gadget* g = a->findGadget(&eCustomizator::_TypeInfo);
    if (!g)
        cerror("Need eCustomizator in '%s'.", role);
    return static_cast<eCustomizator*>(g);
}

void eUICrossbreeding2::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    if (useCrossbreadingActors)
    {
        Gadget* p = findGadget(s, &eHorseAndRiderOnOrtho::_TypeInfo);
        if (!p)
            cerror("Need 'eHorseAndRiderOnOrtho'.");
        else
        {
            presentation = static_cast<eHorseAndRiderOnOrtho*>(p);
            // The presentation creates its actors in its own begin, so that must have run before
            // this point for the foal and the second parent to be found.
            foal = findCustomizator("foal", presentation->firstActor.get());
            hero = findCustomizator("hero", theMPGame.getPlayer(0));
            second = findCustomizator("second", presentation->secondActor.get());
        }
    }
    warnMissingParts = true;
}

void eUICrossbreeding2::restart()
{
    eUIRoot::restart();
    checkIfBanksMatch();
}

// Only reports a mismatch and stops nothing. The banks have to agree because generateFoal takes a
// part index from the foal's bank and uses it in all three selections.
void eUICrossbreeding2::checkIfBanksMatch()
{
    if (!foal || !hero || !second)
        return;
    if (foal->bank != hero->bank)
        cerror("Customization banks must match: foal != hero.");
    if (foal->bank != second->bank)
        cerror("Customization banks must match: foal != second.");
}

void eUICrossbreeding2::generateFoal()
{
    if (!foal || !hero || !second)
        return;
    checkIfBanksMatch();
    eCustomizationState f, h, s;
    // Starting from the foal's own state keeps its choice for parts that are not in the table or
    // not in the bank.
    foal->getSelection(f);
    hero->getSelection(h);
    second->getSelection(s);
    eCustomizationBank* bank = foal->bank;
    for (const Inherited& row : kInheritance)
    {
        const int p = bank ? bank->getPartIdxByName(row.part) : -1;
        if (p < 0 || p >= CUSTOMIZATION_SELECTION_SIZE)
        {
            if (warnMissingParts)
                warn("Part '%s' not found in foal.", row.part);
            continue;
        }
        const int u = (row.from == FROM_HERO ? h : s).selection[p];
        eCustomizationPart* part = bank->getPart(p);
        // With fewer than two groups the parent's value is taken over unchecked.
        if (!part || part->groups.count < 2)
        {
            f.selection[p] = u;
            continue;
        }
        bool found = false;
        for (int g = 0; g < part->groups.count && !found; ++g)
            if (part->groups[g] && part->groups[g]->getPredefByUid(u))
                found = true;
        if (found)
            f.selection[p] = u;
        else
        {
            eCustomizationGroup* first = part->groups[0].get();
            // The inherited uid is in no group of this part, so the first choice of the first
            // group stands in. If the groups hold uids 5, 7 and 9 and the parent has 12, the foal
            // gets 5; an empty first group gives -1.
            f.selection[p] = first && first->predefs.count > 0 ? first->predefs[0]->uid : -1;
        }
    }
    foal->setSelection(f);
    foal->performCustomization(false, true);
    // Missing parts are reported by the first full pass after begin and not on each "next".
    warnMissingParts = false;
}

void eUICrossbreeding2::randomizeSecondHorse()
{
    if (!foal || !hero)
        return;
    if (second)
    {
        second->setRandomOrZeroState(true);
        // The second parent is customised before the foal is generated, so generateFoal reads its
        // selection after that pass. With no second parent, generateFoal returns at once and the
        // foal stays as it is.
        second->performCustomization(false, true);
    }
    generateFoal();
}

void eUICrossbreeding2::performCrossbreading2(eCustomizator* f, eCustomizator* h, eCustomizator* s)
{
    foal = f;
    hero = h;
    second = s;
    generateFoal();
}

void eUICrossbreeding2::processAction(const eString& name)
{
    if (name == "next")
        randomizeSecondHorse();
    // The base class receives every action, "next" included.
    eUIRoot::processAction(name);
}
