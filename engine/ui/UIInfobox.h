// eUIInfobox: the game's generic dialog box, a screen that a script (or
// native game code) fills with a queue of entries (paragraphs, selectable
// options, separator lines, pictures, an icon, tooltips). On the next update
// while the box is closed the screen lays the queue out in code inside a big
// frame, fades it in, lets the player pick an option by pointer or pad,
// fades out again and tells its actor: "optionSelected" (when an option was
// chosen) then "closed"; "accept" while an open box is accepted.
//
// Closed (0) -> queued entries -> opening (1) -> "open": open (2) -> an
// option pressed or close(): closing (3) -> "closed": closed (0). A queue
// filled while the box is open waits until it is closed again; close and
// setText empty it, so the next box is queued after them.
//
// Picture and icon entries hold their texture storage counted, so a storage
// its owner drops before the layout is never touched. The box places itself
// in UI units, never as a share of the screen, however small its top.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIRoot.h"

class eMaterial;
class eTextureStorage;
class eUIArrayArea;
class eUIEffect;
class eUITextArea;

class eUIInfobox : public eUIRoot
{
    E_TYPE(eUIInfobox)
    E_HANDLER(eUIInfobox)
public:
    enum BoxState : int
    {
        CLOSED = 0,
        OPENING = 1,
        OPEN = 2,
        CLOSING = 3
    };
    enum EntryKind : int
    {
        TEXT = 0,
        OPTION = 1,
        LINE = 2,
        IMAGE = 3,
        TOOLTIP = 4,
        ICON = 5
    };
    struct Entry
    {
        EntryKind kind = TEXT;
        eStringW text;
        bool enabled = false;
        eRef<eTextureStorage> texture;
        ePoint2 size = ePoint2(0.0f, 0.0f);
    };

    eUIInfobox();
    ~eUIInfobox() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    // Closes the box; a non-empty text starts the next one (queue emptied,
    // option indices counted from 0 again).
    virtual void setText(eStringW text);

    void addText(eStringW text);
    // The option's index, counted from the last setText.
    int addOption(eStringW text, bool enabled);
    void addLine();
    void addImage(eTextureStorage* texture, float width, float height);
    void addIcon(eTextureStorage* texture, float width, float height);
    void addTooltip(eStringW text);
    // Appends the number to the last queued entry's text; with nothing
    // queued it warns and does nothing.
    void pasteNumber(int n);
    void close();
    // Shares of the UI screen; acts on the current screen area.
    void setOnScreenPosition(float left, float top, float right, float bottom);
    int getState() const { return state; }
    int getOptionSelected() const { return optionSelected; }

    int getNumQueued() const { return queue.count; }
    const Entry& getQueued(int i) const { return queue[i]; }
    eUIArrayArea* getScreenArea() const { return screenArea.get(); }
    eUIFactory::eUIBigFrame* getFrame() const { return frame.get(); }
    eUITextArea* getHint() const { return acceptHint.get(); }
    int getNumOptionsLaidOut() const { return optionsLaidOut; }
    int getNumTooltips() const { return tooltipTexts.count; }

    // --- Fields, in order ------------------------------------------------------
    int state;
    float topOffset;
    float bottomOffset;
    float sideOffset;
    float fontSize;
    float openingTime;
    float imageMinSpace;
    bool verticallyCentered;
    float optionExtension;
    int optionSelected;
    int optionsLaidOut;
    float lineSpace;
    float lineHeight;
    eRef<eMaterial> lineMaterial;
    eRef<eUIArrayArea> screenArea;
    eRef<eUITextArea> acceptHint;
    eRef<eUIFactory::eUIBigFrame> frame;
    int optionsAdded;
    eArray<Entry> queue;
    eArray<eStringW> tooltipTexts;
    eArray<eRef<eUIEffect>> optionEffects;
    // The area that holds the hint: every root asset the box makes shows it.
    eRef<eUIArrayArea> hintArea;

private:
    void layOut();
    // The steps of layOut, in order.
    struct Measure;
    void measureEntries(float B, Measure& m);
    void newBoxFrame(float top, float W, float H);
    void buildEntries(float B, const Measure& m);
    void addTextEntry(const Entry& e, float B, float frameWidth, const ePoint2& at, const ePoint2& space, int& k);
    // A new root asset holding a new screen area (and the hint's area).
    void newScreen(const char* name);
    void add(EntryKind kind, const eStringW& text, bool enabled, eTextureStorage* texture, const ePoint2& size);
};

extern unsigned int eUIInfobox_ClassID;
