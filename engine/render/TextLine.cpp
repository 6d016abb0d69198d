// Breaking texts into lines: eFont::getTextLine takes the next line off the
// front of a text. Lines break after spaces and hyphens, a bar forces a
// break, French keeps a space before "!", "?" and ":", parenthesised groups
// stay together while they fit, and a one-letter word, a number or a button
// tag is not left alone at the end of a line.
#include "engine/render/Font.h"

#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "engine/render/Ortho.h"

namespace
{
const int kPasses = 11;
const float kWidening = 100.0f;

bool isSeparator(char16_t c)
{
    return c == u' ' || c == u'|' || c == u'-';
}
} // namespace

eStringW eFont::getTextLine(eStringW& text, float marginRight, float lineStart, float k, bool ignoreParentheses,
                            bool* endedAtBar)
{
    const int startLength = text.length();
    for (int pass = 0; pass < kPasses; ++pass)
    {
        if (endedAtBar)
            *endedAtBar = false;
        if (text.length() >= LINE_BUFFER)
        {
            // Such a text is not broken; it is dropped, so that a caller that
            // loops until the text is empty ends.
            text.empty();
            return eStringW("Text size too big to get line");
        }
        const bool french = theLang.getLangID() == "fr";
        const float limit = ORTHO_W - marginRight;

        const eStringW original = text;
        const char16_t* t = original.c_str();
        const int n = original.length();
        float x = lineStart;
        int lineEnd = 0;  // the line is always the first lineEnd characters
        int segStart = 0; // first character after the previous break
        int prevStart = 0, prevLength = 0;
        bool prevNumber = false, prevTag = false;
        bool inGroup = false;

        for (int i = 0;; ++i)
        {
            const bool atEnd = i == n;
            if (!atEnd)
            {
                const char16_t c = t[i];
                if (!ignoreParentheses)
                {
                    if (c == u'(')
                        inGroup = true;
                    else if (c == u')')
                        inGroup = false;
                }
                bool candidate = isSeparator(c);
                if (candidate && french && i + 1 < n && (t[i + 1] == u'!' || t[i + 1] == u'?' || t[i + 1] == u':'))
                    candidate = false;
                if (!candidate)
                    continue;
                if (inGroup)
                {
                    // The group grows as one segment while the line holds it.
                    float w = getTextScreenWidth(t, lineEnd, k) + getTextScreenWidth(t + segStart, i + 1 - segStart, k);
                    if (lineStart + w < limit)
                        continue;
                    int p = -1;
                    for (int j = i - 1; j >= segStart - 1 && j >= 0; --j)
                        if (t[j] == u' ')
                        {
                            p = j;
                            break;
                        }
                    if (p > segStart)
                    {
                        inGroup = false;
                        i = p;
                    }
                    else if (lineEnd > 0)
                    {
                        text = original.mid(segStart, n - segStart);
                        return original.left(lineEnd);
                    }
                    else
                    {
                        // An unbreakable group at the start of the line: it
                        // becomes the line alone (too wide as it is), with
                        // the separator behind it; the text goes on after.
                        int end = i;
                        while (end < n && t[end] != u')')
                            ++end;
                        if (end < n)
                            ++end;
                        int next = end;
                        if (end < n && t[end] == u'|')
                        {
                            // A forced break: the bar belongs to neither line.
                            if (endedAtBar)
                                *endedAtBar = true;
                            next = end + 1;
                        }
                        else if (end < n && isSeparator(t[end]))
                            next = ++end;
                        text = original.mid(next, n - next);
                        return original.left(end);
                    }
                }
            }

            // A break at i.
            const bool forced = !atEnd && t[i] == u'|';
            const int segEnd = atEnd ? n : (forced ? i : i + 1);
            const float w = getTextScreenWidth(t + segStart, segEnd - segStart, k);
            if (x + w < limit)
            {
                x += w;
                lineEnd = segEnd;
                if (forced)
                {
                    text = original.mid(i + 1, n - i - 1);
                    break;
                }
                if (atEnd)
                {
                    text.empty();
                    break;
                }
                prevStart = segStart;
                prevLength = i + 1 - segStart;
                prevTag = t[segStart] == u'#';
                prevNumber = true;
                for (int j = segStart; j < i; ++j)
                    prevNumber = prevNumber && t[j] >= u'0' && t[j] <= u'9';
                segStart = i + 1;
                continue;
            }
            if (prevLength > 0 && (prevLength <= 2 || prevTag || prevNumber))
            {
                lineEnd = prevStart;
                text = original.mid(prevStart, n - prevStart);
            }
            else
                text = original.mid(segStart, n - segStart);
            break;
        }

        if (endedAtBar && lineEnd < n && t[lineEnd] == u'|')
            *endedAtBar = true;
        if (startLength > 0 && text.length() == startLength)
        {
            cerrorf("Text doesn't fit within specified space:");
            cerrorf("%s", original.toString().c_str());
            lineStart -= kWidening;
            continue;
        }
        return original.left(lineEnd);
    }
    cerrorf("Text doesn't fit within strongly extended space");
    cerrorf("Text length: %i", text.length());
    text.empty();
    return eStringW();
}
