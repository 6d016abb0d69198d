/*
 * Breaks a text into lines that fit the area's width, measures them and draws them, fading a line
 * that crosses the edge of the drawing area. setTag and setText store the text and call layOut,
 * which picks the font size and lets processText fill _lines and _spaceNeeded; drawContent only
 * reads these, except when it has to lay out again for new key names. setPartText takes another
 * path: it lays out the full text, then shortens the lines to the part shown and keeps the full
 * ones in _partLines.
 */
#include "engine/ui/UITextArea.h"

#include "engine/core/Attribute.h"
#include "engine/core/Log.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/app/InputMapper.h"
#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/ui/UIRoot.h"

#include <cmath>
#include <cstdio>

namespace
{
const char* const theAlignTypeNames[] = {"JUSTIFIED", "LEFT", "CENTER"};
// Buttons have an enumeration of the same name with other values; each
// property decodes names through its own descriptor.
const eNgSimpleRangedEnum theAlignTypeEnumDesc("AlignType", 0, 3, theAlignTypeNames);
eFloatMinMaxStepAttribute theFontSizeAttribute(0.0f, 5.0f, 0.025f);

const ePropDesc s_textProps[] = {
    ePropDesc::field("_tag", PT_STRING, E_OFFSETOF(eUITextArea, _tag)),
    ePropDesc::field("_fontSize", PT_FLOAT, E_OFFSETOF(eUITextArea, _fontSize), nullptr, &theFontSizeAttribute),
    ePropDesc::field("_fontColor", PT_COLOR3F, E_OFFSETOF(eUITextArea, _fontColor)),
    ePropDesc::field("_align", PT_ENUM, E_OFFSETOF(eUITextArea, _align), &theAlignTypeEnumDesc),
};
} // namespace

E_TYPE_IMPL(eUITextArea, eUINode, 0x09032722, TYPE_CLASS, &eObject::handler, s_textProps, E_COUNTOF(s_textProps))

const eINgEnumDesc& eUITextArea::alignTypeDesc()
{
    return theAlignTypeEnumDesc;
}

eUITextArea::eUITextArea()
    : _font(theTextFont.get()), _spaceNeeded(0.0f, 0.0f), _lineHeight(0.0f), _fontSize(1.0f * eUIRoot::getScreenScale()),
      _fontSizeMod(1.0f), _maxFontSizeMod(1.0f), _currentFontSize(1.0f), _fontColor(1.0f, 1.0f, 1.0f, 1.0f),
      _forceFitInOneLine(false), _outline(false), _lineSpace(0.0f), _align(JUSTIFIED), _namesVersion(0)
{
    // This already runs a whole layout, so the fields layOut reads must be set in the initialiser
    // list above.
    setTag("");
}

eUITextArea::~eUITextArea()
{
    _partLines.empty();
    _lines.empty();
}

// Only stores the text. The lines still belong to the old one until the caller runs layOut or
// processText.
void eUITextArea::storeText(const eStringW& text)
{
    if (text.length() > MAX_TEXT_LENGTH)
    {
        warningf("WARNING: eUITextArea: '%s': a text of %i characters is cut to %i.", _name.c_str(), text.length(),
                 int(MAX_TEXT_LENGTH));
        _text = text.left(MAX_TEXT_LENGTH);
    }
    else
        _text = text;
}

// Takes effect at the next layout, since drawing uses _currentFontSize.
void eUITextArea::setFontSize(float size)
{
    _fontSize = size * eUIRoot::getScreenScale();
}

void eUITextArea::setTag(eString tag)
{
    _tag = tag;
    if (theLang.hasTag(tag))
        storeText(theLang.convert(tag));
    else
    {
        char message[512];
        std::snprintf(message, sizeof message, "WARNING: eUITextArea: '%s': tag '%s' not found.", _name.c_str(),
                      tag.c_str());
        dprintf("%s\n", message);
        warningf("%s", message);
        // An unknown tag stays visible on screen: a tag foo is shown as %foo%.
        storeText(eStringW(eString("%") + tag + "%"));
    }
    layOut();
}

void eUITextArea::setText(const eStringW& text)
{
    storeText(text);
    layOut();
}

// Each layout starts again from _fontSize, so the shrinking of an earlier text does not add up.
// The reductions already made are handed to forceFit, so both steps share one limit of 20: after 5
// in shrinkToOneLine, forceFit can make 15 more. Emptying _partLines ends the display of a partial
// text.
void eUITextArea::layOut()
{
    _namesVersion = eInputMapper::namesVersion();
    _currentFontSize = _fontSize;
    const int reductions = _forceFitInOneLine ? shrinkToOneLine() : 0;
    processText();
    if (_forceFitInOneLine)
        forceFit(reductions);
    _partLines.empty();
}

int eUITextArea::shrinkToOneLine()
{
    // A one-line text wider than the area is shrunk before the line breaker
    // sees it: the breaker reports a word that does not fit on every layout,
    // though shrinking is what such an area does. Forced breaks are left to
    // forceFit.
    if (!_font || _text.isEmpty())
        return 0;
    for (int i = 0; i < _text.length(); ++i)
        if (_text[i] == u'|')
            return 0;
    float W = getMaxSpace().x;
    if (W == 0.0f)
        W = ORTHO_W;
    int i = 0;
    // Measured with _maxFontSizeMod, as the line breaker in processText does, so the two agree on
    // what fits. If the width follows the size, a text 110 wide in an area of 100 goes to 104.5
    // and then 99.3, which is two reductions.
    while (i < 20 && _font->getTextScreenWidth(_text.c_str(), _currentFontSize * _maxFontSizeMod) >= W)
    {
        _currentFontSize *= 0.95f;
        ++i;
    }
    return i;
}

// Lays the text out again after each reduction, because a smaller size can change the line breaks
// as well as the space needed. At the limit it keeps the last size even if the text is still too
// big.
void eUITextArea::forceFit(int reductions)
{
    for (int i = reductions;; ++i)
    {
        const ePoint2 max = getMaxSpace();
        const bool fits = _spaceNeeded.x <= max.x && _spaceNeeded.y <= max.y;
        const bool tooBig = _lines.count > 1 || !fits;
        if (!tooBig || i > 19)
            break;
        _currentFontSize *= 0.95f;
        processText();
    }
}

void eUITextArea::processText()
{
    _lines.empty();
    _spaceNeeded = ePoint2(0.0f, 0.0f);
    if (!_font)
        return;
    eStringW work = _text;
    while (!work.isEmpty())
    {
        float W = getMaxSpace().x;
        if (W == 0.0f)
            W = ORTHO_W;
        const int before = work.length();
        bool ended = false;
        Line line;
        // getTextLine takes the line off the front of work, which is what ends the loop. Breaking
        // at _maxFontSizeMod instead of _fontSizeMod keeps the breaks the same while _fontSizeMod
        // changes.
        line.text = _font->getTextLine(work, 0.0f, ORTHO_W - W, _currentFontSize * _maxFontSizeMod, false, &ended);
        line.paragraphEnd = ended;
        line.width = 0.0f;
        // A breaker that takes nothing would never let the text run out.
        if (work.length() >= before)
            break;
        _lines.add(line);
    }
    // The last line counts as a paragraph end whatever the breaker reported, so drawContent gives
    // it the inset of a closing line.
    if (_lines.count > 0)
        _lines[_lines.count - 1].paragraphEnd = true;
    _lineHeight = _currentFontSize * _font->getCharacterHeight() + _lineSpace;
    _spaceNeeded.y = _fontSizeMod * _lineHeight * float(_lines.count);
    for (Line& l : _lines)
    {
        // A space left at the break would count toward the width and push a centred line off its
        // middle.
        const int n = l.text.length();
        if (n > 0 && l.text[n - 1] == u' ')
            l.text = l.text.left(n - 1);
        const float w = _font->getTextScreenWidth(l.text.c_str(), _currentFontSize);
        l.width = w * _fontSizeMod;
        if (w > _spaceNeeded.x)
            _spaceNeeded.x = w;
    }
}

// Laying out the full text first keeps words from jumping to another line as the part grows.
// _partLines gets one entry for each of _lines, which drawContent relies on when it uses the same
// index for both. With stored lines of 5, 7 and 4 characters and a part of 8, the first stays
// whole, the second keeps 8 - 5 = 3 and the third becomes empty.
void eUITextArea::setPartText(const eStringW& part, const eStringW& full)
{
    storeText(full);
    _currentFontSize = _fontSize;
    processText();
    storeText(part);
    _partLines.empty();
    for (const Line& l : _lines)
        _partLines.add(l);
    const int n = _text.length();
    int c = 0;
    bool cut = false;
    for (Line& l : _lines)
    {
        const int length = l.text.length();
        const int e = c + length;
        if (n < e)
        {
            l.text = cut ? eStringW() : l.text.left(n - c);
            cut = true;
        }
        c = e;
    }
}

bool eUITextArea::postEdit()
{
    // A tag takes precedence over a stored text. The copy in the other branch keeps storeText from
    // reading the field it is assigning.
    if (_tag.length() > 0)
        setTag(_tag);
    else
        setText(eStringW(_text));
    return eUINode::postEdit();
}

void eUITextArea::restart()
{
    _fontSizeMod = 1.0f;
    eUINode::restart();
}

void eUITextArea::drawContent(eDrawContext* dc, const ePoint4& area, float alpha)
{
    // Keys named for another device: laid out again for the names drawn now.
    // A partial text keeps its layout, which its effect set.
    if (_namesVersion != eInputMapper::namesVersion() && _partLines.count == 0 && _text.findChar(u'#') >= 0)
        layOut();
    if (_lines.count == 0 || !_font)
        return;
    // Besides drawing nothing, a zero scale would become a divisor in the cuts below.
    const float s = getScale().y;
    const float a = alpha * getBlend();
    if (s == 0.0f || a == 0.0f)
        return;
    const ePoint2 P = getLeftTop();
    if (dc)
        dc->setMaterial(_font, 0);
    const float m = _fontSizeMod, H = _lineHeight;
    const bool partial = _partLines.count > 0;
    for (int i = 0; i < _lines.count; ++i)
    {
        const Line& line = _lines[i];
        const float top = m * s * H * float(i);
        const float bottom = top + m * H * s;
        float xOffset = 0.0f;
        float width = _spaceNeeded.x * s;
        if (line.paragraphEnd)
        {
            const float d = (_spaceNeeded.x - line.width) * 0.5f;
            xOffset += d;
            width -= d;
        }
        float cut = 0.0f;
        if (!_ignoreDrawingArea)
        {
            if (top > area.w || bottom < area.y)
                continue;
            if (top < area.y)
                cut = (top - area.y) / (m * H * s);
            if (bottom > area.w)
                cut = (bottom - area.w) / (H * s * m);
            if (xOffset < area.x)
                cut = (xOffset - area.x) / (m * _spaceNeeded.x * s);
            if (width > area.z)
                cut = (area.z - width) / (m * _spaceNeeded.x * s);
        }
        // The sideways cut can exceed 1, so the fade is held at zero to keep the opacity from
        // going negative.
        const float fade = 1.0f - std::fabs(cut);
        const float lineAlpha = a * (fade > 0.0f ? fade : 0.0f);
        const float size = m * _currentFontSize * s;
        const float r = _fontColor.x, g = _fontColor.y, b = _fontColor.z;
        // As for pictures: the host takes the opacity from the draw
        // context's register as well as the vertex colour.
        const bool faded = dc && lineAlpha < 1.0f;
        // Lines outside the area have left the loop pass before this point, so each push meets its
        // pop.
        const float outer = faded ? dc->pushOpacity(lineAlpha) : 1.0f;
        // A left-aligned line starts at the same place whatever its length, so a partial text
        // needs no full line here.
        if (_align == LEFT)
            _font->drawString(line.text, P.x, P.y + top, size, 1, r, g, b, 0.0f, lineAlpha, _outline, true, true, cut);
        else if (_align == JUSTIFIED && !partial)
            _font->drawStringJustified(line.text, P.x + xOffset, P.x + width, P.y + top, size, r, g, b, 0.0f,
                                       lineAlpha, _outline, true, true, cut, line.paragraphEnd);
        else if (_align == JUSTIFIED)
            _font->drawPartStringLocallyCentered(line.text, _partLines[i].text, P.x + xOffset, P.x + width,
                                                 P.y + top, size, r, g, b, 0.0f, lineAlpha, _outline, true, true, cut);
        else if (_align == CENTER)
        {
            const float right = P.x + getMaxSpace().x * getScale().x;
            // A partial text is drawn where it stands in its centred line.
            if (partial)
                _font->drawPartStringLocallyCentered(line.text, _partLines[i].text, P.x, right, P.y + top, size, r,
                                                     g, b, 0.0f, lineAlpha, _outline, true, true, cut);
            else
                _font->drawStringLocallyCentered(line.text, P.x, right, P.y + top, size, r, g, b, 0.0f, lineAlpha,
                                                 _outline, true, true, cut);
        }
        if (faded)
            dc->popOpacity(outer);
    }
}
