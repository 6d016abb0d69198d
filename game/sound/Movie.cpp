#include "game/sound/Movie.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/TextFileReader.h"
#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "game/sound/RtcFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

E_TYPE_IMPL(eMovie, eUIRoot, 0x3d3b21e9, TYPE_CLASS, &eMovie::handler, nullptr, 0)

namespace
{
// The reader's line buffer: a longer line is the reader's fatal error.
const unsigned int kLineBuffer = 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One decimal number as scanf's "%d" reads it (leading blanks, a sign); a
// number outside int is refused rather than left to scanf's undefined
// behaviour.
bool readInt(const char*& p, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    out = int(v);
    p = end;
    return true;
}

// "%d:%d %s": seconds, a colon, frames, then a tag without blanks. The tag
// goes into a string of whatever length the line gives it.
bool parseLine(const char* line, int& seconds, int& frames, eString& tag)
{
    const char* p = line;
    if (!readInt(p, seconds) || *p != ':')
        return false;
    ++p;
    if (!readInt(p, frames))
        return false;
    while (isBlank(*p))
        ++p;
    const char* start = p;
    while (*p && !isBlank(*p))
        ++p;
    if (p == start)
        return false;
    tag = eString(std::string(start, size_t(p - start)).c_str());
    return true;
}

// Lays text out on lines of the text font between margins m; returns how
// many lines it needs, 4 standing for more than three (or for a text the
// font cannot break further, which would otherwise lose words).
int layOut(const eStringW& text, float m, float textSize, eStringW lines[3])
{
    for (int i = 0; i < 3; ++i)
        lines[i].empty();
    eStringW rest = text;
    eFont* font = theTextFont.get();
    int n = 0;
    while (!rest.isEmpty())
    {
        if (n == 3 || !font)
            return 4;
        const int before = rest.length();
        lines[n++] = font->getTextLine(rest, m, m, textSize, false, nullptr);
        if (rest.length() >= before)
            return 4;
    }
    return n;
}

bool debugRtc()
{
    return theGlobalSettings.isDebugRTC();
}
} // namespace

// ---------------------------------------------------------------------------
// eMovieText

eMovieText::eMovieText() : current(-1)
{
}

void eMovieText::readTags(eTextFileReader& reader)
{
    char line[kLineBuffer];
    while (reader.getLine(line, sizeof line))
    {
        int seconds = 0, frames = 0;
        eString tag;
        if (!parseLine(line, seconds, frames, tag))
            reader.error("parse error <%s>.", line);
        if (tag != "-1" && !theLang.hasTag(tag))
            reader.error("tag not found <%s>.", tag.c_str());
        // Far-out numbers would wrap the frame count; they are no time.
        const long long t = (long long)seconds * 30 + frames;
        if (t < -2147483647LL - 1 || t > 2147483647LL)
            reader.error("parse error <%s>.", line);
        const int time = int(t);
        if (tags.count > 0 && tags[tags.count - 1].time >= time)
            reader.error("Time of tag %s not sorted correctly!", tag.c_str());
        tags.add(eMovieTag{tag, time});
    }
}

void eMovieText::breakLongSentences(const eString& rtcName, float textSize, float margin)
{
    sentences.empty();
    // On a screen wider than 4:3 the text keeps to the centred 4:3 area.
    const float m = margin + 0.5f * (ORTHO_W - 4.0f / 3.0f * ORTHO_H);
    for (int i = 0; i < tags.count; ++i)
    {
        const eMovieTag& tag = tags[i];
        const eStringW text = tag.tag == "-1" ? eStringW() : theLang.convert(tag.tag);
        eStringW lines[3];
        if (layOut(text, m, textSize, lines) <= 2)
        {
            sentences.add(eMovieSentence{lines[0], lines[1], eStringW(), tag.time});
            continue;
        }

        // Too long for two lines: whole sentences go together while they fit
        // on two lines, and the tag's span is shared among the pieces by
        // where each starts in the text.
        const int length = text.length();
        const int duration = i + 1 < tags.count ? tags[i + 1].time - tag.time : int(1.7f * float(length));
        // 64 bits: a long span times a late start must not wrap.
        auto pieceTime = [&](int s) {
            return tag.time + int((unsigned long long)(unsigned int)duration * (unsigned int)s / (unsigned int)length);
        };
        int s = 0, p = 0;
        bool haveCandidate = false;
        eStringW candidate[3];
        int candidateEnd = 0;
        while (p < length)
        {
            int next = -1;
            for (char16_t mark : {u'.', u'?', u'!'})
            {
                int at = text.findChar(mark, p);
                if (at < 0)
                    continue;
                while (at < length && text[at] == mark)
                    ++at;
                if (next < 0 || at < next)
                    next = at;
            }
            if (next >= 0)
            {
                p = next;
                while (p < length && text[p] == u' ')
                    ++p;
            }
            else
                p = length;

            const eStringW piece = text.mid(s, p - s);
            eStringW pieceLines[3];
            const int n = layOut(piece, m, textSize, pieceLines);
            if (n <= 2)
            {
                haveCandidate = true;
                for (int k = 0; k < 3; ++k)
                    candidate[k] = pieceLines[k];
                candidateEnd = p;
                if (p == length)
                {
                    sentences.add(eMovieSentence{candidate[0], candidate[1], candidate[2], pieceTime(s)});
                    break;
                }
            }
            else if (haveCandidate)
            {
                sentences.add(eMovieSentence{candidate[0], candidate[1], candidate[2], pieceTime(s)});
                s = p = candidateEnd;
                haveCandidate = false;
            }
            else
            {
                const eString whole = text.toString();
                const eString sub = piece.toString();
                if (n > 3)
                    errorf("ERROR: Subtitle tag '%s' can't fit into 3 lines.\n        - file '%s'\n        - text "
                           "'%s'\n        - subtext '%s'",
                           tag.tag.c_str(), rtcName.c_str(), whole.c_str(), sub.c_str());
                if (debugRtc())
                {
                    dcolorYellow();
                    dprintf("INFO: Subtitle tag '%s' can't fit into 2 lines.\n       - file '%s'\n       - text "
                            "'%s'\n       - subtext '%s'\n",
                            tag.tag.c_str(), rtcName.c_str(), whole.c_str(), sub.c_str());
                    dcolorNormal();
                }
                sentences.add(eMovieSentence{pieceLines[0], pieceLines[1], pieceLines[2], pieceTime(s)});
                s = p;
            }
        }
    }
}

void eMovieText::displayTag(int frame, eDrawContext* dc, float textSize, float, float alpha)
{
    if (sentences.count == 0)
        return;
    if (current + 1 < sentences.count && sentences[current + 1].time <= frame)
    {
        ++current;
        line1 = sentences[current].line1;
        line2 = sentences[current].line2;
        line3 = sentences[current].line3;
    }
    eFont* font = theTextFont.get();
    if (!font)
        return;
    // As for every faded text: the host takes the opacity from the draw
    // context's register as well as the vertex colour.
    const bool faded = dc && alpha < 1.0f;
    const float outer = faded ? dc->pushOpacity(alpha) : 1.0f;
    if (dc)
        dc->setMaterial(font, 0);
    auto draw = [&](const eStringW& line, float y) {
        font->drawString(line, 10.0f, y, textSize, 0, 1.0f, 1.0f, 1.0f, 0.0f, alpha, true, true, false, 0.0f);
    };
    if (line2.isEmpty())
        draw(line1, 385.0f);
    else if (line3.isEmpty())
    {
        draw(line1, 370.0f);
        draw(line2, 400.0f);
    }
    else
    {
        draw(line1, 340.0f);
        draw(line2, 370.0f);
        draw(line3, 400.0f);
    }
    if (faded)
        dc->popOpacity(outer);
}

void eMovieText::resetCurrent()
{
    current = -1;
    line1.empty();
    line2.empty();
    line3.empty();
}

// ---------------------------------------------------------------------------
// eMovie

eMovie::eMovie() : textSize(0.4f), margin(10.0f), rtcFile(nullptr)
{
}

eMovie::~eMovie() = default;

int eMovie::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("textSize", E_OFFSETOF(eMovie, textSize), 0.4f);
        e->enumAutoFProp3("margin", E_OFFSETOF(eMovie, margin), 10.0f);
    }
    return eUIRoot::handler(self, msg);
}

void eMovie::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    Gadget* g = findGadget(s, &eRtcFile::_TypeInfo);
    if (!g)
        errorf("Needs eRtcFile gadget.");
    rtcFile = static_cast<eRtcFile*>(g);
    loadSubtitles();
    text.breakLongSentences(rtcFile->rtcName, textSize, margin);
}

void eMovie::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

void eMovie::loadSubtitles()
{
    eTextFileReader reader(eString("movies\\") + rtcFile->rtcName + ".txt", false);
    text.readTags(reader);
}

void eMovie::draw(eDrawContext* dc)
{
    if (rtcFile && rtcFile->isPlaying() && !rtcFile->isStarting())
    {
        // Truncated, as the frame a tag names is a whole frame.
        text.displayTag(eFloatToInt(rtcFile->getTime()), dc, textSize, margin, _globalBlend);
        if (debugRtc())
            rtcFile->debugDraw(dc);
    }
    else
        text.resetCurrent();
}
