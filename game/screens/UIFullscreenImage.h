// eUIFullscreenImage: one picture over the whole screen on a black
// background (a map, an illustration), opened from a script. The picture is
// drawn twice as wide as the screen is high, centred, so a narrower display
// cuts it equally on both sides. The script plays "show" to fade it in and
// backwards to fade it out; the screen has no buttons and ignores every
// action, so nothing reaches the script as "action". A picture that lists
// keys leaves them to a language row (textTag), drawn over its middle in the
// picture's ink, so that they name the keys of the device in use.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUIImage;
class eUITextArea;

class eUIFullscreenImage : public eUIRoot
{
    E_TYPE(eUIFullscreenImage)
    E_HANDLER(eUIFullscreenImage)
public:
    eUIFullscreenImage();
    ~eUIFullscreenImage() override;

    void begin(Actor* actor, State* state) override;
    void processAction(const eString& name) override;

    eUIArrayArea* getArea() const { return area.get(); }
    eUIImage* getBackground() const { return background.get(); }
    eUIImage* getPicture() const { return picture.get(); }

    // Script properties, read when the screen begins.
    eString imageName;
    float blackBackgroundAlpha = 1.0f;
    float alpha = 1.0f;
    float showTime = 0.3f;
    eString textTag; // a language row drawn over the picture, or none

private:
    eRef<eUIArrayArea> area;
    eRef<eUIImage> background;
    eRef<eUIImage> picture;
    eRef<eUITextArea> text;
};

extern unsigned int eUIFullscreenImage_ClassID;
