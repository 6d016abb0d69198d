// eMovie: the subtitles of a real-time cut-scene, a screen of the user
// interface that sits in the same state as the cut-scene gadget (eRtcFile).
// At begin it reads "movies\<rtcName>.txt" (timed text tags of the language
// tables) and breaks long texts into pieces of at most two lines once; every
// draw then shows the piece whose time has come on the cut-scene's clock.
//
// eMovieText is the text model: the tags in file order (times strictly
// increasing), the display-ready pieces (sentences) and the one on screen.
// The subtitle file is outside data: a bad line, an unknown tag or an
// unsorted time stops with the reader's error naming the file and line.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eDrawContext;
class eRtcFile;
class eTextFileReader;

struct eMovieTag
{
    eString tag; // a text tag, or "-1": a blank from that time on
    int time;    // animation frames (30 a second) from the start
};

struct eMovieSentence
{
    eStringW line1, line2, line3; // as laid out; lines not needed are empty
    int time;
};

class eMovieText
{
public:
    eMovieText();

    // Appends the tags of a subtitle file, checking each against the text
    // language.
    void readTags(eTextFileReader& reader);
    // Fills sentences from tags for the text font at textSize; rtcName
    // names the cut-scene in the error of a piece that needs four lines.
    void breakLongSentences(const eString& rtcName, float textSize, float margin);
    // Moves on to the next sentence whose time has come (one per call) and
    // draws the current lines; margin plays no part in drawing.
    void displayTag(int frame, eDrawContext* dc, float textSize, float margin, float alpha);
    // Nothing on screen: the next display starts from the first sentence.
    void resetCurrent();

    eArray<eMovieTag> tags;
    eArray<eMovieSentence> sentences;
    int current; // index of the sentence on screen, -1 none
    eStringW line1, line2, line3;
};

class eMovie : public eUIRoot
{
    E_TYPE(eMovie)
    E_HANDLER(eMovie)
public:
    eMovie();
    ~eMovie() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void draw(eDrawContext* dc) override;
    bool drawsAssetOnly() const override { return false; }

    // Fills text.tags from "movies\" + rtcName + ".txt".
    void loadSubtitles();

    eMovieText text;
    float textSize;
    float margin;
    eRtcFile* rtcFile; // the state's cut-scene, found at begin; not counted
};

extern unsigned int eMovie_ClassID;
