/*
 * Turns an effect's position into a concrete value and writes it to the target node: blend,
 * colour, crop, font size, offset, scale, rotation or the visible part of a text. Except for the
 * spelling effect, these inherit their clock and curve from eUISimpleEffect, whose update calls
 * setAt, where _start and _end are mixed. Effects that need a special node kind warn about a wrong
 * one in postEdit and quietly do nothing with it in setAt. The spelling effect keeps its own
 * clock, and its length comes from the letter count that postEdit takes from the node.
 */
#include "engine/ui/UIEffects.h"

#include "engine/core/Attribute.h"
#include "engine/core/Log.h"
#include "engine/core/Property.h"
#include "engine/core/lang.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UITextArea.h"

namespace
{
eFloatMinMaxStepAttribute theTimePerLetterAttribute(0.0f, 100.0f, 0.025f);

// In these tables the type tag has to fit the member at the given offset, such as PT_FLOAT2 for an
// ePoint2, because the offset alone carries no type.
const ePropDesc s_blendProps[] = {
    ePropDesc::field("_start", PT_FLOAT, E_OFFSETOF(eUIBlendEffect, _start)),
    ePropDesc::field("_end", PT_FLOAT, E_OFFSETOF(eUIBlendEffect, _end)),
};
const ePropDesc s_colorProps[] = {
    ePropDesc::field("_start", PT_COLOR3F, E_OFFSETOF(eUIColorEffect, _start)),
    ePropDesc::field("_end", PT_COLOR3F, E_OFFSETOF(eUIColorEffect, _end)),
};
const ePropDesc s_cropProps[] = {
    ePropDesc::field("_start", PT_FLOAT4, E_OFFSETOF(eUICropEffect, _start)),
    ePropDesc::field("_end", PT_FLOAT4, E_OFFSETOF(eUICropEffect, _end)),
};
const ePropDesc s_fontSizeProps[] = {
    ePropDesc::field("_start", PT_FLOAT, E_OFFSETOF(eUIFontSizeEffect, _start)),
    ePropDesc::field("_end", PT_FLOAT, E_OFFSETOF(eUIFontSizeEffect, _end)),
};
const ePropDesc s_moveProps[] = {
    ePropDesc::field("_start", PT_FLOAT2, E_OFFSETOF(eUIMoveEffect, _start)),
    ePropDesc::field("_end", PT_FLOAT2, E_OFFSETOF(eUIMoveEffect, _end)),
};
const ePropDesc s_resizeProps[] = {
    ePropDesc::field("_start", PT_FLOAT2, E_OFFSETOF(eUIResizeEffect, _start)),
    ePropDesc::field("_end", PT_FLOAT2, E_OFFSETOF(eUIResizeEffect, _end)),
};
const ePropDesc s_rotateProps[] = {
    ePropDesc::field("_startDegrees", PT_FLOAT, E_OFFSETOF(eUIRotateEffect, _startDegrees)),
    ePropDesc::field("_endDegrees", PT_FLOAT, E_OFFSETOF(eUIRotateEffect, _endDegrees)),
};
// _tag, _text and _duration are not listed: postEdit derives them from the node and the fields
// here.
const ePropDesc s_spellProps[] = {
    ePropDesc::field("_node", PT_WEAKPTR, E_OFFSETOF(eUISpellEffect, _node), &eUINode::_TypeInfo),
    ePropDesc::field("_timePerLetter", PT_FLOAT, E_OFFSETOF(eUISpellEffect, _timePerLetter), nullptr,
                     &theTimePerLetterAttribute),
    ePropDesc::field("_workOnTag", PT_BOOL, E_OFFSETOF(eUISpellEffect, _workOnTag)),
};

// t is not clamped, so a value outside 0 to 1 runs past a or b. From 2 to 6 at 0.25 this gives 3.
float lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

// n must not be null; the warnings below test _node before they call this.
const char* nameOfNode(eUINode* n)
{
    return n->getName().c_str();
}

// False for null as well, so this one test guards both the pointer and the static_cast that
// follows it.
bool isText(eUINode* n)
{
    return n && n->instanceOf(&eUITextArea::_TypeInfo);
}

bool isImage(eUINode* n)
{
    return n && n->instanceOf(&eUIImage::_TypeInfo);
}
} // namespace

E_TYPE_IMPL(eUIBlendEffect, eUISimpleEffect, 0x9032647, TYPE_CLASS, &eObject::handler, s_blendProps,
            E_COUNTOF(s_blendProps))
E_TYPE_IMPL(eUIColorEffect, eUISimpleEffect, 0x9042410, TYPE_CLASS, &eObject::handler, s_colorProps,
            E_COUNTOF(s_colorProps))
E_TYPE_IMPL(eUICropEffect, eUISimpleEffect, 0x9032628, TYPE_CLASS, &eObject::handler, s_cropProps,
            E_COUNTOF(s_cropProps))
E_TYPE_IMPL(eUIFontSizeEffect, eUISimpleEffect, 0x9032629, TYPE_CLASS, &eObject::handler, s_fontSizeProps,
            E_COUNTOF(s_fontSizeProps))
E_TYPE_IMPL(eUIMoveEffect, eUISimpleEffect, 0x9032621, TYPE_CLASS, &eObject::handler, s_moveProps,
            E_COUNTOF(s_moveProps))
E_TYPE_IMPL(eUIResizeEffect, eUISimpleEffect, 0x9032634, TYPE_CLASS, &eObject::handler, s_resizeProps,
            E_COUNTOF(s_resizeProps))
E_TYPE_IMPL(eUIRotateEffect, eUISimpleEffect, 0x9032649, TYPE_CLASS, &eObject::handler, s_rotateProps,
            E_COUNTOF(s_rotateProps))
E_TYPE_IMPL(eUISpellEffect, eUIEffect, 0x9073116, TYPE_CLASS, &eObject::handler, s_spellProps,
            E_COUNTOF(s_spellProps))

// ---------------------------------------------------------------------------

eUIBlendEffect::eUIBlendEffect() : _start(1.0f), _end(1.0f)
{
}

eUIBlendEffect::eUIBlendEffect(eUIMultiEffect* parent, eUINode* node, float seconds, float start, float end)
    : eUISimpleEffect(parent, node, seconds), _start(start), _end(end)
{
}

// The node test matters for direct calls of setAt; eUISimpleEffect::update has already returned
// when there is no node.
void eUIBlendEffect::setAt(float position)
{
    if (_node)
        _node->setBlendMod(lerp(_start, _end, position));
}

// One set of hooks is shared by all colour effects, which lets them colour particle nodes without
// this code knowing the particle class.
eUIColorEffect::Hooks eUIColorEffect::_Hooks;

namespace
{
// Without the hook no node counts as a particle node. setAt calls setParticleColor on the strength
// of this answer alone, so the two hooks have to be installed together.
bool isParticleNode(const eUINode* node)
{
    return eUIColorEffect::_Hooks.isParticleNode && eUIColorEffect::_Hooks.isParticleNode(node);
}
} // namespace

eUIColorEffect::eUIColorEffect() : _start(0.0f, 0.0f, 0.0f), _end(0.0f, 0.0f, 0.0f)
{
}

void eUIColorEffect::setAt(float position)
{
    // The channels are mixed separately: from (0, 0, 0) to (1, 0.5, 0), position 0.5 gives (0.5,
    // 0.25, 0).
    const ePoint3 c(lerp(_start.x, _end.x, position), lerp(_start.y, _end.y, position),
                    lerp(_start.z, _end.z, position));
    // A node that is none of the three kinds is left as it is. Text takes four components, so its
    // alpha is set to 1.0 on each call, whatever it was before.
    if (isImage(_node))
        static_cast<eUIImage*>(_node)->setColor(c);
    else if (isParticleNode(_node))
        _Hooks.setParticleColor(_node, c);
    else if (isText(_node))
        static_cast<eUITextArea*>(_node)->setFontColor(ePoint4(c.x, c.y, c.z, 1.0f));
}

// A wrong node brings only a warning; the effect keeps it, and its time still runs. A null node is
// left to the base method, which has its own warning for that.
bool eUIColorEffect::postEdit()
{
    if (_node && !isImage(_node) && !isParticleNode(_node) && !isText(_node))
        warningf("eUIColorEffect '%s' can be used only with [eUIImage] or [eUIParticleEmiter] or "
                 "[eUITextArea].\nGot [%s] '%s'",
                 _name.c_str(), _node->getType()->name, nameOfNode(_node));
    return eUISimpleEffect::postEdit();
}

eUICropEffect::eUICropEffect() : _start(0.0f, 0.0f, 0.0f, 0.0f), _end(0.0f, 0.0f, 0.0f, 0.0f)
{
}

// The four crop components move independently, so one edge can change while the others stay put.
void eUICropEffect::setAt(float position)
{
    if (isImage(_node))
        static_cast<eUIImage*>(_node)->setCropMod(
            ePoint4(lerp(_start.x, _end.x, position), lerp(_start.y, _end.y, position),
                    lerp(_start.z, _end.z, position), lerp(_start.w, _end.w, position)));
}

bool eUICropEffect::postEdit()
{
    if (_node && !isImage(_node))
        warningf("eUICropEffect '%s' can be used only with [eUIImage].\nGot [%s] '%s'", _name.c_str(),
                 _node->getType()->name, nameOfNode(_node));
    return eUISimpleEffect::postEdit();
}

eUIFontSizeEffect::eUIFontSizeEffect() : _start(1.0f), _end(1.0f)
{
}

// The parameter type admits only text areas here, but setNode and the property table accept other
// nodes, which is why setAt tests the type again.
eUIFontSizeEffect::eUIFontSizeEffect(eUIMultiEffect* parent, eUITextArea* node, float seconds, float start,
                                     float end)
    : eUISimpleEffect(parent, node, seconds), _start(start), _end(end)
{
}

void eUIFontSizeEffect::setAt(float position)
{
    if (!isText(_node))
        return;
    eUITextArea* text = static_cast<eUITextArea*>(_node);
    // The new size goes in before the text is set again; the words themselves do not change. The
    // reverse order would hand over the text while the old size was still in force.
    text->setFontSizeMod(lerp(_start, _end, position));
    text->setText(text->getText());
}

bool eUIFontSizeEffect::postEdit()
{
    if (_node && !isText(_node))
        warningf("eUIFontSizeEffect '%s' can be used only with [eUITextArea].\nGot [%s] '%s'", _name.c_str(),
                 _node->getType()->name, nameOfNode(_node));
    return eUISimpleEffect::postEdit();
}

// The neutral value here is zero, where blend, font size and resize use one.
eUIMoveEffect::eUIMoveEffect() : _start(0.0f, 0.0f), _end(0.0f, 0.0f)
{
}

eUIMoveEffect::eUIMoveEffect(eUIMultiEffect* parent, eUINode* node, float seconds, const ePoint2& start,
                             const ePoint2& end)
    : eUISimpleEffect(parent, node, seconds), _start(start), _end(end)
{
}

void eUIMoveEffect::setAt(float position)
{
    if (_node)
        _node->setLeftTopMod(ePoint2(lerp(_start.x, _end.x, position), lerp(_start.y, _end.y, position)));
}

eUIResizeEffect::eUIResizeEffect() : _start(1.0f, 1.0f), _end(1.0f, 1.0f)
{
}

eUIResizeEffect::eUIResizeEffect(eUIMultiEffect* parent, eUINode* node, float seconds, const ePoint2& start,
                                 const ePoint2& end)
    : eUISimpleEffect(parent, node, seconds), _start(start), _end(end)
{
}

void eUIResizeEffect::setAt(float position)
{
    if (_node)
        _node->setScaleMod(ePoint2(lerp(_start.x, _end.x, position), lerp(_start.y, _end.y, position)));
}

eUIRotateEffect::eUIRotateEffect() : _startDegrees(0.0f), _endDegrees(0.0f)
{
}

// Angles are mixed as plain numbers, with no shortest way round: from 350 to 10 the node turns
// back through 180 at half time. Give 370 as the end to go 20 degrees forward.
void eUIRotateEffect::setAt(float position)
{
    if (_node)
        _node->setRotationModDegrees(lerp(_startDegrees, _endDegrees, position));
}

// ---------------------------------------------------------------------------
// eUISpellEffect

eUISpellEffect::eUISpellEffect()
    : _timePerLetter(0.0f), _node(nullptr), _time(0.0f), _duration(0.0f), _workOnTag(true)
{
}

// Reads the node once, so it has to run again after the node, its text or tag, _timePerLetter or
// _workOnTag changes. Until it has run with a text node, _duration stays 0 and update shows no
// letters.
bool eUISpellEffect::postEdit()
{
    if (_node)
    {
        if (!isText(_node))
            warningf("eUISpellEffect '%s' can be used only with [eUITextArea].\nGot [%s] '%s'", _name.c_str(),
                     _node->getType()->name, nameOfNode(_node));
        else
        {
            eUITextArea* text = static_cast<eUITextArea*>(_node);
            _tag = text->getTag();
            _text = text->getText();
            // The letters counted are those of the converted tag, not of the tag itself. Ten
            // letters at 3 frames each give a _duration of 30.
            const int letters = _workOnTag ? theLang.convert(_tag).length() : _text.length();
            _duration = _timePerLetter * float(letters);
        }
    }
    return eUIEffect::postEdit();
}

// Unlike eUISimpleEffect, this moves its clock even without a node. A zero duration skips the
// division, uses position 0 and returns the whole forward step, so the effect ends at once.
float eUISpellEffect::update(float step)
{
    const float leftover = eUIAdvanceTime(_time, step, _duration);
    setAt(_duration > 0.0f ? _time / _duration : 0.0f);
    return leftover;
}

// Applies the start position straight away, so the letters vanish now and not at the next update.
void eUISpellEffect::restart()
{
    _time = 0.0f;
    setAt(0.0f);
}

void eUISpellEffect::setAt(float position)
{
    if (!isText(_node))
        return;
    eUITextArea* text = static_cast<eUITextArea*>(_node);
    // The text comes from the tag or from the copy kept by postEdit, not from the node, whose
    // shown text this method itself replaces.
    const eStringW full = _workOnTag ? theLang.convert(_tag) : _text;
    int n = 0;
    if (_timePerLetter != 0.0f)
    {
        // This is the time passed divided by the time per letter: position 0.5 of 30 frames at 3
        // per letter gives 5. Fractions are cut off below, so a letter appears only when its full
        // time is over.
        const float letters = position * _duration / _timePerLetter;
        // Saturating: a hostile time per letter cannot overflow the count.
        n = letters >= float(full.length()) ? full.length() : letters > 0.0f ? int(letters) : 0;
    }
    text->setPartText(full.left(n), full);
}
