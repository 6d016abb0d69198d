/*
 * The sheet's state is one flag, closed: showSignature() clears it and ticks a field through that
 * field's document, and the action "ok" sets it again. begin() and restart() set it too, so
 * isClosed() holds until the first showSignature() call with a valid index.
 */
#include "game/screens/SignaturesSheet.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIXrefNode.h"

E_TYPE_IMPL(eSignaturesSheet, eUIRoot, 0xa2b8228, TYPE_CLASS, eSignaturesSheet::handler, nullptr, 0)

eSignaturesSheet::eSignaturesSheet() = default;
eSignaturesSheet::~eSignaturesSheet() = default;

int eSignaturesSheet::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eSignaturesSheet::showSignature>(e, "showSignature", t);
        enumMethod<&eSignaturesSheet::isClosed>(e, "isClosed", t);
        e->enumEvent("finished", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

void eSignaturesSheet::begin(Actor* a, State* s)
{
    closed = true;
    eUIRoot::begin(a, s);
}

void eSignaturesSheet::restart()
{
    closed = true;
    eUIRoot::restart();
}

void eSignaturesSheet::showSignature(int index)
{
    if (index < 1 || index > NUM_SIGNATURES)
    {
        warningf("WARNING: eSignaturesSheet::showSignature index out of range\n");
        return;
    }
    closed = false;
    // Index 3 looks up "sig3". The sheet already counts as open here, even if the node is absent
    // or is no cross-reference and no tick can be played.
    eUINode* field = layoutNode(this, numberedName("sig", index));
    if (field && field->instanceOf(&eUIXrefNode::_TypeInfo))
        if (eUIAsset* doc = static_cast<eUIXrefNode*>(field)->getAsset())
            doc->playEffectByName(eString("checked"), true, false);
}

void eSignaturesSheet::processAction(const eString& name)
{
    if (name == "ok")
    {
        playLayoutEffect(this, "show", false);
        // The flag is set before "finished" goes out, so a script that asks isClosed() on that
        // event can tell "ok" from other actions.
        closed = true;
    }
    if (actor)
        sendv(actor, "finished");
    eUIRoot::processAction(name);
}
