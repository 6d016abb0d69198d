// The property effects: the leaves of the effect trees that change something
// visible on one target node. Seven are simple effects: value = start +
// position x (end - start), component by component, applied by setAt. The
// blend, move, resize, rotate, crop and font-size effects write the node's
// modifiers, which its restart resets; the colour effect writes the colour
// itself, which a restart keeps. The spell effect types a text letter by
// letter.
#pragma once

#include "engine/core/Point.h"
#include "engine/ui/UIEffect.h"

class eUITextArea;

class eUIBlendEffect : public eUISimpleEffect
{
    E_TYPE(eUIBlendEffect)
public:
    eUIBlendEffect();
    eUIBlendEffect(eUIMultiEffect* parent, eUINode* node, float seconds, float start, float end);
    void setAt(float position) override;

    float _start, _end;
};

// Drives an image's colour, a particle emitter node's colour override, or a
// text area's font colour (alpha 1.0).
class eUIColorEffect : public eUISimpleEffect
{
    E_TYPE(eUIColorEffect)
public:
    eUIColorEffect();
    void setAt(float position) override;
    bool postEdit() override;

    // The particle emitter nodes live with the particles (fx), above the
    // UI, which installs how one is recognised and coloured. Unset, no node
    // is one.
    struct Hooks
    {
        bool (*isParticleNode)(const eUINode* node) = nullptr;
        void (*setParticleColor)(eUINode* node, const ePoint3& rgb) = nullptr;
    };
    static Hooks _Hooks;

    ePoint3 _start, _end;
};

// Images only: the crop modifier.
class eUICropEffect : public eUISimpleEffect
{
    E_TYPE(eUICropEffect)
public:
    eUICropEffect();
    void setAt(float position) override;
    bool postEdit() override;

    ePoint4 _start, _end;
};

// Text areas only: the font size modifier, laying the text out again.
class eUIFontSizeEffect : public eUISimpleEffect
{
    E_TYPE(eUIFontSizeEffect)
public:
    eUIFontSizeEffect();
    eUIFontSizeEffect(eUIMultiEffect* parent, eUITextArea* node, float seconds, float start, float end);
    void setAt(float position) override;
    bool postEdit() override;

    float _start, _end;
};

class eUIMoveEffect : public eUISimpleEffect
{
    E_TYPE(eUIMoveEffect)
public:
    eUIMoveEffect();
    eUIMoveEffect(eUIMultiEffect* parent, eUINode* node, float seconds, const ePoint2& start, const ePoint2& end);
    void setAt(float position) override;

    ePoint2 _start, _end;
};

class eUIResizeEffect : public eUISimpleEffect
{
    E_TYPE(eUIResizeEffect)
public:
    eUIResizeEffect();
    eUIResizeEffect(eUIMultiEffect* parent, eUINode* node, float seconds, const ePoint2& start,
                    const ePoint2& end);
    void setAt(float position) override;

    ePoint2 _start, _end;
};

class eUIRotateEffect : public eUISimpleEffect
{
    E_TYPE(eUIRotateEffect)
public:
    eUIRotateEffect();
    void setAt(float position) override;

    float _startDegrees, _endDegrees;
};

// Shows a text area's text letter by letter, _timePerLetter frames each,
// keeping the layout of the whole text. With _workOnTag the text is the
// target's tag looked up anew on every step, so it follows a language
// change.
class eUISpellEffect : public eUIEffect
{
    E_TYPE(eUISpellEffect)
public:
    eUISpellEffect();

    float update(float step) override;
    void restart() override;
    bool postEdit() override;
    virtual void setAt(float position);

    float getDuration() const { return _duration; }

    float _timePerLetter;
    eString _tag;
    eStringW _text;
    eUINode* _node; // weak
    float _time;
    float _duration;
    bool _workOnTag;
};

extern unsigned int eUIBlendEffect_ClassID;
extern unsigned int eUIColorEffect_ClassID;
extern unsigned int eUICropEffect_ClassID;
extern unsigned int eUIFontSizeEffect_ClassID;
extern unsigned int eUIMoveEffect_ClassID;
extern unsigned int eUIResizeEffect_ClassID;
extern unsigned int eUIRotateEffect_ClassID;
extern unsigned int eUISpellEffect_ClassID;
