/*
 * Turns a place passed in by the script into coloured text on a node that begin looks up. The node
 * may be absent; the place is then still recorded for getPosition.
 */
#include "game/career/UIPosition.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/career/LayoutNodes.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUIPosition, eUIRoot, 0xc5ae7a0, TYPE_CLASS, eUIPosition::handler, nullptr, 0)

eUIPosition::eUIPosition() = default;
eUIPosition::~eUIPosition() = default;

int eUIPosition::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUIPosition::setPosition>(e, "setPosition", t);
        enumMethod<&eUIPosition::getPosition>(e, "getPosition", t);
    }
    return eUIRoot::handler(self, msg);
}

// The suffix follows the exact number, so 4, 11 and 0 all take "placen".
eStringW placeText(int place)
{
    const char* suffix = place == 1 ? "place1" : place == 2 ? "place2" : place == 3 ? "place3" : "placen";
    eStringW s;
    s.printf("%d", place);
    s += theLang.convert(eString(suffix));
    return s;
}

void eUIPosition::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    text = layoutText(this, "position.txt");
}

// Blanks the text only; place keeps its last value.
void eUIPosition::restart()
{
    eUIRoot::restart();
    if (text)
        text->setText(eStringW());
}

void eUIPosition::setPosition(int p, int)
{
    if (text)
    {
        text->setText(placeText(p));
        // Any p other than 1 to 3, 0 included, ends in red.
        text->setFontColor(p == 1   ? ePoint4(0.0f, 1.0f, 0.0f, 1.0f)
                           : p == 2 ? ePoint4(0.5f, 1.0f, 0.0f, 1.0f)
                           : p == 3 ? ePoint4(1.0f, 0.5f, 0.0f, 1.0f)
                                    : ePoint4(1.0f, 0.0f, 0.0f, 1.0f));
    }
    place = p;
}
