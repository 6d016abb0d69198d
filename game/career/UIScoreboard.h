// eUIScoreboard: the end-of-event board. The script gives it a title, an
// optional picture (looked up among the mission manager's pictures first,
// then in the resource cache) and up to six score lines, each with a kind
// that decides how its value shows: 0 a time (frames, as "mm:ss.hh"), 1 a
// whole number, 2 a place with its ordinal coloured gold, silver or bronze,
// 3 and 7 a label alone (7 smaller, taking two rows when it wraps), 8 a
// grade (German or letter marks by exact value) - these fill the three rows
// of the right pane - and 4 a skill increase with its icon tinted in the
// skill's colour, 5 an unlocked item, 6 a plain line - these fill the three
// rows of the bottom pane. Lines past a full pane are left out with a
// warning. "back" hides the board, forgets its lines and stops the rumble.
//
// Layout: "img", "title", "scores.content" (three rows, each with the
// label, value and grade texts as its cells 0, 1 and 3) and
// "bottomPane.content" (cells 0..2 the line texts, 3..5 their icons, whose
// cell 3 is the tinted image); effects "show" and "show_back".
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUIImage;
class eUINode;
class eUITextArea;

class eUIScoreboard : public eUIRoot
{
    E_TYPE(eUIScoreboard)
    E_HANDLER(eUIScoreboard)
public:
    enum
    {
        NUM_ROWS = 3 // of each pane
    };
    struct Score
    {
        eStringW name;
        int kind;
        float value;
    };

    eUIScoreboard();
    ~eUIScoreboard() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void processAction(const eString& name) override;

    // --- Script interface -----------------------------------------------------------
    void show(bool on);
    void clear() {}
    void addScore(eStringW name, int kind, float value);
    void setTitle(eStringW title);
    void setBitmap(eString name) { bitmapName = name; }

    // The grade text of a value ("" for a value with no grade) and its colour.
    static eStringW gradeText(float value, bool german, ePoint4* colour);

    // The right pane's texts of a row (0 label, 1 value, 2 grade), or null.
    eUITextArea* rightText(int row, int which) const;
    // The bottom pane's text and tinted icon image of a row, or null.
    eUITextArea* bottomText(int row) const;
    eUINode* bottomIcon(int row) const;
    eUIImage* bottomIconImage(int row) const;
    eUIImage* getImage() const;
    int getNumScores() const { return scores.count; }

    eArray<Score> scores;
    eRef<eUINode> img;
    eRef<eUINode> rightPane;
    eRef<eUINode> bottomPane;
    eRef<eUITextArea> title;
    eString bitmapName;

private:
    void build();
    void showPicture();
};

template <>
struct eIsRelocatable<eUIScoreboard::Score> : std::true_type
{
};

extern unsigned int eUIScoreboard_ClassID;
