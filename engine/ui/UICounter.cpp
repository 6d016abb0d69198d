/*
 * Writes a number into a text area on each update while the counter is shown, and plays a layout
 * effect when that number has changed. begin() decides once where the number comes from and looks
 * up the three layout nodes that update() writes to. _displayed holds the last number drawn, and
 * update() compares it with currentValue() to choose the effect. The handler exposes the fields
 * and setters by name.
 */
#include "engine/ui/UICounter.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cstddef>
#include <cstdio>

E_TYPE_IMPL(eUICounter, eUIRoot, 0x0bcc0068, TYPE_CLASS, eUICounter::handler, nullptr, 0)

namespace
{
// Reads as 0 while no hook is installed, so the counter then shows 0.
float persistentFloat(int i)
{
    return eGlobalSettings::_Hooks.getPersistentFloat ? eGlobalSettings::_Hooks.getPersistentFloat(i) : 0.0f;
}
} // namespace

eUICounter::eUICounter()
    : maxValue(0), pf(0), _text(nullptr), _expertNode(nullptr), _ico(nullptr), _shown(false), _displayed(0),
      _fromPersistent(false), _value(0), _expert(false)
{
}

eUICounter::~eUICounter() = default;

int eUICounter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &eUICounter::_TypeInfo;
        e->enumAutoSProp3("icoPath", int(offsetof(eUICounter, icoPath)), "");
        e->enumAutoIProp3("maxValue", int(offsetof(eUICounter, maxValue)), 0);
        e->enumAutoIProp3("pf", int(offsetof(eUICounter, pf)), 0);
        enumMethod<&eUICounter::show>(e, "show", c);
        enumMethod<&eUICounter::setValue>(e, "setValue", c);
        enumMethod<&eUICounter::setMaxValue>(e, "setMaxValue", c);
        enumMethod<&eUICounter::setExpertMode>(e, "setExpertMode", c);
    }
    return eUIRoot::handler(self, msg);
}

int eUICounter::currentValue() const
{
    // Truncated towards zero: 7.9 shows 7, -2.5 shows -2.
    return _fromPersistent ? eFloatToInt(persistentFloat(pf)) : _value;
}

void eUICounter::begin(Actor* a, State* state)
{
    eUIRoot::begin(a, state);
    _fromPersistent = pf != 0;
    // A persistent value is taken over as already displayed, so the first update plays no effect
    // for it. A script value starts again from 0, which drops any setValue() made before begin().
    if (_fromPersistent)
        _displayed = currentValue();
    else
        _displayed = _value = 0;
    _text = static_cast<eUITextArea*>(findNode("text"));
    _expertNode = findNode("expert");
    _ico = static_cast<eUIImage*>(findNode("ico"));
    if (!_text->instanceOf(&eUITextArea::_TypeInfo))
        error("eUICounter: node 'text' is not a text area.");
    if (!_ico->instanceOf(&eUIImage::_TypeInfo))
        error("eUICounter: node 'ico' is not an image.");
    // Without a file name the icon stays empty and draws nothing.
    if (!icoPath.isEmpty())
        _ico->setBitmap(theFactory_getBitmap(icoPath));
    _ico->postEdit();
}

void eUICounter::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    // _displayed stands still while hidden, so a change made meanwhile plays its effect on the
    // first update after show(true).
    if (!_shown || !_text)
        return;
    const int v = currentValue();
    // The number jumps straight to its new value: from 3 to 7 it plays "plus" once, not four
    // times.
    if (_displayed < v)
    {
        _displayed = v;
        _rootAsset->playEffectByName("plus", true, true);
    }
    else if (_displayed > v)
    {
        _displayed = v;
        _rootAsset->playEffectByName("minus", true, true);
    }
    // The longest text is two 11-character numbers and a slash, 23 characters and the terminator,
    // so it fits.
    char text[32];
    if (maxValue != 0)
        std::snprintf(text, sizeof text, "%d/%d", _displayed, maxValue);
    else
        std::snprintf(text, sizeof text, "%d", _displayed);
    if (_expert)
    {
        _text->setFontColor(ePoint4(1.0f, 1.0f, 0.0f, 1.0f));
        _expertNode->setBlend(1.0f);
    }
    else
    {
        _expertNode->setBlend(0.0f);
        _text->setFontColor(ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    _text->setText(eStringW(eString(text)));
}

void eUICounter::show(bool on)
{
    _shown = on;
    if (_rootAsset)
        _rootAsset->playEffectByName("show", on, false);
}

// Hides the counter without playing "show" backwards.
void eUICounter::restart()
{
    eUIRoot::restart();
    _shown = false;
    _expert = false;
}
