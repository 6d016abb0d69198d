// eUIButton: a menu button laid out in a layout document. Its picture is cut
// in three horizontal slices (left cap, stretched middle, right cap) and
// drawn from up to three bitmaps: a faint shadow drawn offset, the normal
// face, and the pressed face over it while the node is pressed. One or more
// lines of text from the language tables are centred as a block in the
// button and aligned within the block. While the screen's navigation keeps
// the button selected it grows smoothly to _resizeAmount, and shrinks back
// when the selection goes.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UINode.h"

class eBitmap;
class eFont;
class eMaterial;

class eUIButton : public eUINode
{
    E_TYPE(eUIButton)
public:
    // Not the text area's numbering.
    enum AlignType : int
    {
        LEFT = 0,
        CENTER = 1,
        RIGHT = 2,
        JUSTIFIED = 3
    };

    struct Line
    {
        eStringW text;
    };

    eUIButton();
    ~eUIButton() override;

    bool postEdit() override;
    void restart() override;
    void update(float dt) override;
    ePoint2 getSpaceNeeded() override;
    void drawContent(eDrawContext* dc, const ePoint4& clip, float blend) override;

    void setTag(eString tag);
    void setText(const eStringW& text);
    void processText();
    void setShadowMaterial(eMaterial* m);
    void setNormalMaterial(eMaterial* m);
    void setPressedMaterial(eMaterial* m);

    static const eINgEnumDesc& alignTypeDesc();

    eArray<Line> lines;
    eStringW text;
    eString _tag;
    ePoint2 _textOffset;
    eRef<eFont> font;
    float _fontSize;
    float fontSizeModifier;
    float layoutSizeFactor;
    ePoint4 _fontColor;
    int _textAlign; // AlignType
    ePoint2 _size;
    bool _fitToMaxSpace;
    float _shadowBlend;
    ePoint2 _shadowOffset;
    ePoint4 tint;
    eRef<eBitmap> _shadow;
    eRef<eBitmap> _normal;
    eRef<eBitmap> _pressed;
    eRef<eMaterial> shadowMaterial;
    eRef<eMaterial> normalMaterial;
    eRef<eMaterial> pressedMaterial;
    bool selected;
    float resizeTime;
    bool _resizeOnSelect;
    float _resizeAmount;
    float _resizeDuration;
    float _textureCut;
};

extern unsigned int eUIButton_ClassID;
