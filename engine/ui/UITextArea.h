// eUITextArea: the node that shows a block of text. The text comes from the
// language table by a tag or is set directly; it is broken into lines that
// fit the node's maximum width (each line remembers its width and whether it
// ends a paragraph) and drawn with the global text font, justified, left or
// centred, fading lines that stick out of the drawing area. It can shrink
// its font until the text fits on one line, and show only a leading part of
// its text in the layout of the whole (the letter-by-letter spell effect).
//
// Layout runs only when the text or tag is set (setText, setTag, postEdit,
// setPartText), and again before a text that names keys ("#A#") is drawn
// after the player took up another device, whose names are longer or
// shorter; the font-size effect scales the drawn text through a modifier,
// and lines are broken for the size times the largest modifier, so a
// pulsing text never re-wraps while it is drawn.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UINode.h"

class eFont;

class eUITextArea : public eUINode
{
    E_TYPE(eUITextArea)
public:
    enum Align : int
    {
        JUSTIFIED = 0,
        LEFT = 1,
        CENTER = 2
    };

    // One laid-out line.
    struct Line
    {
        eStringW text;
        bool paragraphEnd; // ended by "|", or the last line
        float width;       // at the current font size times the modifier
    };

    // Texts this long or longer are cut (the line breaker takes no more).
    enum
    {
        MAX_TEXT_LENGTH = 2047
    };

    eUITextArea();
    ~eUITextArea() override;

    bool postEdit() override;
    void restart() override;
    ePoint2 getSpaceNeeded() override { return _spaceNeeded; }
    void drawContent(eDrawContext* dc, const ePoint4& area, float alpha) override;

    void setTag(eString tag);
    void setText(const eStringW& text);
    // Shows the first characters of full, where they stand in its layout.
    void setPartText(const eStringW& part, const eStringW& full);
    eStringW getText() const { return _text; }
    eString getTag() const { return _tag; }
    void processText();

    // The size at the screen scale.
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    float getCurrentFontSize() const { return _currentFontSize; }
    void setFontColor(const ePoint4& rgba) { _fontColor = rgba; }
    ePoint4 getFontColor() const { return _fontColor; }
    void setForceFitInOneLine(bool on) { _forceFitInOneLine = on; }
    void setFontSizeMod(float m) { _fontSizeMod = m; }
    float getFontSizeMod() const { return _fontSizeMod; }
    void setMaxFontSizeMod(float m) { _maxFontSizeMod = m; }
    float getMaxFontSizeMod() const { return _maxFontSizeMod; }
    void setOutline(bool on) { _outline = on; }
    void setTextAlignment(Align a) { _align = a; }
    void setLineSpace(float s) { _lineSpace = s; }

    int getNumLines() const { return _lines.count; }
    const Line& getLine(int i) const { return _lines[i]; }
    int getNumPartLines() const { return _partLines.count; }
    const Line& getPartLine(int i) const { return _partLines[i]; }

    static const eINgEnumDesc& alignTypeDesc();

    eStringW _text;
    eString _tag;
    eRef<eFont> _font;
    ePoint2 _spaceNeeded;
    float _lineHeight;
    float _fontSize;
    float _fontSizeMod;
    float _maxFontSizeMod;
    float _currentFontSize;
    ePoint4 _fontColor; // only red, green and blue reach the font
    eArray<Line> _lines;
    eArray<Line> _partLines;
    bool _forceFitInOneLine;
    bool _outline;
    float _lineSpace;
    int _align; // Align
    unsigned int _namesVersion; // the key names the layout measured (eInputMapper::namesVersion)

private:
    // Stores a text, cutting one the line breaker cannot take.
    void storeText(const eStringW& text);
    void layOut();
    // The reductions already made count towards forceFit's twenty.
    int shrinkToOneLine();
    void forceFit(int reductions);
};

template <>
struct eIsRelocatable<eUITextArea::Line> : std::true_type
{
};

extern unsigned int eUITextArea_ClassID;
