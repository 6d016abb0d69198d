// eUIFactory: the UI pieces that screens build in code rather than load from
// layout documents: a nine-sliced frame with a tinted and patterned fill
// (eFrame), the dialog frame that unfolds and flashes when shown
// (eUIBigFrame), the one-line caption frame that slides in
// (eUISmallFrameWithText), a framed info text anchored at one of six places
// of an area (addInfo), three ready-made effects and the placement of a
// screen's root node. No instances: the operations are static.
//
// The pieces are plain node trees of areas, images and text areas. Each
// constructor that takes the screen's effect adds instant "reset" effects to
// it, so that playing the screen's effect hides the piece until its own show
// effect (which the caller plays) brings it in. The parent area holds the
// pieces; the reset effects belong to the screen's effect.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIArrayArea.h"

class eMaterial;
class eUIBlendEffect;
class eUIImage;
class eUIParallelEffect;
class eUIRoot;
class eUISerialEffect;
class eUITextArea;

class eUIFactory
{
public:
    eUIFactory() = delete;

    // Bounce time and scale the game screens pass for a selected item.
    static const float ON_SELECT_BOUNCE_TIME;
    static const float ON_SELECT_SMALL_ITEM_RANGE;
    // Border cell size of the frames.
    static const float FRAME_BORDER;
    // The font size modifier of a selected text (the info box's options).
    static const float TEXT_SELECTION_EFFECT_FONT_SIZE_MOD;

    // A frame of nine pictures named folder + row + column + ".tga" (row 0
    // at the top), corners of the cell size, edges and centre stretched to
    // the content size, over a fill of folder + "colorMask.tga" and, with a
    // pattern, folder + "pattern.tga" tiled every 120 units fixed to the
    // screen. The fills stop 0.34375 of a corner piece inside the outer
    // edge so that the rounded corners show no fill outside them.
    class eFrame : public eUIArrayArea
    {
    public:
        eFrame(eUIArrayArea* parent, const eString& folder, const ePoint2& pos, const ePoint2& cellSize,
               const ePoint2& contentSize, bool withPattern);
        ~eFrame() override;

        void draw(eDrawContext* dc, const ePoint4& area, float alpha) override;
        void setContentSize(const ePoint2& c);
        void drawColorMask(eDrawContext* dc, eMaterial* m, float alpha);
        void drawPattern(eDrawContext* dc, eMaterial* m, float alpha);

        eUIImage* getImage(int i) const { return images[i].get(); }
        ePoint2 getCellSize() const { return cellSize; }
        ePoint2 getContentSize() const { return contentSize; }
        eMaterial* getPattern() const { return pattern.get(); }
        eMaterial* getColorMask() const { return colorMask.get(); }
        // The fill rectangle of the last draw (left, top, right, bottom).
        ePoint4 getFillRect() const { return fillRect; }

        eRef<eMaterial> pattern;
        eRef<eMaterial> colorMask;
        eRef<eUIImage> images[9];
        ePoint2 cellSize;
        ePoint2 contentSize;
        ePoint2 patternTileSize;
        ePoint4 fillRect;

    private:
        // The fill rectangle and its opacity for this draw; false when
        // nothing is to be drawn.
        bool fill(float alpha, ePoint4& r, float& a);
    };

    // The dialog frame: waits 0.4 s, unfolds vertically with a 10 %
    // overshoot while fading in, then (unless noFlash) its white flash
    // overlay blinks once.
    class eUIBigFrame : public eUIArrayArea
    {
    public:
        eUIBigFrame(eUIParallelEffect* screenEffect, eUIArrayArea* parent, bool noFlash, const ePoint2& pos,
                    const ePoint2& size);
        ~eUIBigFrame() override;

        eUISerialEffect* getShowEffect() const { return showEffect.get(); }

        eRef<eUISerialEffect> showEffect;
    };

    // A caption in a small frame that slides in from the left (direction
    // 1), the right (2) or the top (3); any other direction leaves it in
    // place and hidden by the screen's reset.
    class eUISmallFrameWithText : public eUIArrayArea
    {
    public:
        eUISmallFrameWithText(eUIParallelEffect* screenEffect, eUIArrayArea* parent, const eStringW& text,
                              bool noFlash, const ePoint2& pos, float fontSize, int direction);
        ~eUISmallFrameWithText() override;

        eUISerialEffect* getShowEffect() const { return showEffect.get(); }
        eFrame* getFrame() const { return frame.get(); }
        eUITextArea* getText() const { return text.get(); }

        eRef<eUISerialEffect> showEffect;
        eRef<eFrame> frame;
        eRef<eUITextArea> text;
    };

    // A highlight on the text's parent and a slight growth of the text.
    static eUIParallelEffect* createTextSelectionEffect(eUITextArea* text, eUIParallelEffect* screenEffect,
                                                        const eString& imageName);
    // An additive picture behind the node, faded in to blend over duration
    // seconds by the returned effect.
    static eUIBlendEffect* createEnlightenmentEffect(eUINode* node, float duration, float blend,
                                                     const eString& imageName, eUIParallelEffect* screenEffect);
    // Grows the node to scale and back over half the time, then shrinks it
    // to 1 / scale and back.
    static eUISerialEffect* createBouncingEffect(eUINode* node, float time, float scale);
    // A text anchored by corner (0 bottom right, 1 bottom centre, 2 bottom
    // left, 3 top left, 4 top centre, 5 top right) or at pos (shares of the
    // area) when pos is not (0, 0); a corner outside 0..5 is corner 0. The
    // area owns the text, which it answers.
    static eUITextArea* addInfo(eUIArrayArea* area, eUINode* blendMaster, const eStringW& text, int corner,
                                ePoint2 pos, bool withFrame);
    // Adds the node to the screen's root asset at the origin with the whole
    // screen as its space, aligned to the top.
    static void setupFullScreen(eUIRoot* root, eUINode* node);
    static void setup43Screen(eUIRoot* root, eUINode* node);
    static void setup169Screen(eUIRoot* root, eUINode* node);
};
