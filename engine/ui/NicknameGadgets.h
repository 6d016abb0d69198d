// Two small script gadgets:
//
// eTextColor switches the colour of the console output ("setColor" with a
// number 0..11; anything else changes nothing; restart goes back to normal).
//
// eDisplayNickname shows a player's nickname as a label in the UI overlay
// that follows its actor on screen, "height" units above it, shrinking with
// the camera's distance (full size up to 3000 units, gone beyond 15000).
// Nicknames may come from other players over the network: they are cut to
// the label's 20 letters.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eTextField;
class eTransform;

class eTextColor : public Gadget
{
    E_TYPE(eTextColor)
    E_HANDLER(eTextColor)
public:
    void restart() override;
    void setColor(int c);
};

class eDisplayNickname : public Gadget
{
    E_TYPE(eDisplayNickname)
    E_HANDLER(eDisplayNickname)
public:
    enum
    {
        MAX_LETTERS = 20
    };

    eDisplayNickname();
    ~eDisplayNickname() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void setNickName(const eString& name);
    void showNickName(bool on);

    // The label's size factor at a camera distance d.
    static float distanceScale(float d);

    const eString& getNickName() const { return nickname; }
    eTransform* getAnchor() const { return anchor.get(); }
    eTextField* getTextField() const { return textField.get(); }
    bool isShown() const { return shown; }

    eString nickname;
    eRef<eTextField> textField;
    eRef<eTransform> anchor;
    bool shown;
    float textWidth;
    float height;
    float scale;

private:
    float measure(float size) const;
};

extern unsigned int eTextColor_ClassID;
extern unsigned int eDisplayNickname_ClassID;
