/*
 * Picks one of two panel sizes from the ending of a page's name and writes it into the layout's
 * editable points. Scripts reach this through setBackgroundSize, which the handler lists on an
 * "enum" message; panelSizeFor holds the rule and touches no state. Separately, each update sets
 * the cursor from the first root node's opacity.
 */
#include "game/screens/UITutorial.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UINode.h"

#include <cstring>

E_TYPE_IMPL(eUITutorial, eUIRoot, 0xA39338C4, TYPE_CLASS, eUITutorial::handler, nullptr, 0)

eUITutorial::eUITutorial() = default;
eUITutorial::~eUITutorial() = default;

int eUITutorial::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eUITutorial::setBackgroundSize>(static_cast<eEnumMsg*>(msg), "setBackgroundSize", &_TypeInfo);
    return eUIRoot::handler(self, msg);
}

void eUITutorial::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
}

void eUITutorial::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

void eUITutorial::restart()
{
    eUIRoot::restart();
}

eUITutorial::PanelSize eUITutorial::panelSizeFor(const eString& pageName)
{
    // Page names share an eight-character prefix; what follows it says the
    // page's kind. A name of eight characters or fewer has nothing after it.
    const char* name = pageName.c_str();
    const size_t length = std::strlen(name);
    const char* rest = length > 8 ? name + 8 : "";
    const size_t n = std::strlen(rest);
    // The length tests keep the pointer from stepping back before the start of rest. The match is
    // case-sensitive and ignores the prefix: "12345678MapTab" is small, but "MapTab" alone leaves
    // rest empty and gets the tall panel.
    const bool small = (n >= 3 && std::strcmp(rest + n - 3, "Tab") == 0) ||
                       (n >= 4 && std::strcmp(rest + n - 4, "Icon") == 0);
    if (small)
        return PanelSize{ePoint2(500.0f, 250.0f), ePoint2(16.0f, 218.0f), ePoint2(468.0f, 250.0f)};
    return PanelSize{ePoint2(500.0f, 350.0f), ePoint2(16.0f, 318.0f), ePoint2(468.0f, 350.0f)};
}

void eUITutorial::setBackgroundSize(eString pageName)
{
    const PanelSize size = panelSizeFor(pageName);
    setRootEditablePoint2("maxSpaceBg", size.background);
    setRootEditablePoint2("maxSpaceSideFrames", size.sideFrames);
    setRootEditablePoint2("maxSpaceCenterBg", size.centre);
}

void eUITutorial::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    eUIAsset* root = getRootAsset();
    eUINode* first = root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr;
    // No asset, no node or a blend of exactly 0 turns the cursor off; even the faintest opacity
    // during a fade turns it on.
    setUsingCursor(first && first->getBlend() != 0.0f);
}
