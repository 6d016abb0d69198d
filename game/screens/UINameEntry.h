// eUINameEntry: the front end's name keyboard, where the player names the
// new rider. The name is typed on the keyboard of the game's window (its
// letters then play no control), or picked from on-screen keys: the pointer
// or the cross pad moves the highlight (whichever was used last), A presses
// the highlighted key and B erases the last letter; Backspace and Return
// erase and finish as the on-screen "Erase" and "OK" do. The screen, built
// in code when it begins, shows a title, the name with its caret, the keys
// and a line saying what the keys do. It only edits the name: the script
// hears "changed" after every edit and "done" when the player finishes (an
// empty name then becomes the language's default profile name), reads the
// name with "getName" and stores it where it belongs.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUIImage;
class eUITextArea;

class eUINameEntry : public eUIRoot
{
    E_TYPE(eUINameEntry)
    E_HANDLER(eUINameEntry)
public:
    enum
    {
        // Letters of a name: what the slot lists show on one line (the save
        // holds up to 20).
        MAX_LENGTH = 16,
        COLUMNS = 10,
        LETTER_ROWS = 3,
        // The letter keys, then Space, Erase and OK on the last row.
        KEY_SPACE = COLUMNS * LETTER_ROWS,
        KEY_ERASE,
        KEY_DONE,
        NUM_KEYS
    };

    eUINameEntry();
    ~eUINameEntry() override;

    void begin(Actor* actor, State* state) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    // --- Script interface ---------------------------------------------------------
    eStringW getName() { return name; }
    void setName(eStringW text);

    // --- Editing (what the keys do) ----------------------------------------------------
    // Adds one character; false for one the name cannot take (a control or
    // markup character, one the font lacks, a leading space, a full name).
    bool type(char16_t c);
    static bool accepts(const eStringW& text, char16_t c);
    void erase();
    void finish();
    // Presses key k as A would.
    void press(int key);
    int getHighlight() const { return highlight; }
    // The key under a point of the UI's screen, -1 for none.
    int keyAt(const ePoint2& p) const;
    // The key's rectangle (left, top, width, height in UI units).
    ePoint4 keyRect(int key) const;
    // What the on-screen letter key k types at the name's current end: upper
    // case at its start and after a space or hyphen, lower case elsewhere.
    char16_t letterFor(int key) const;
    eUITextArea* getNameText() const { return nameText.get(); }
    eUITextArea* getHintText() const { return hintText.get(); }

private:
    void edited();
    void setHighlight(int key);
    void readPointer();
    void readButtons();
    void takeTyped();
    void send(const char* event);

    eStringW name;
    int highlight = -1;
    bool entering = false;
    // Buttons held in the previous frame: a press acts on its frame only,
    // and one held when the screen opens acts only once let go.
    bool held[4] = {};
    bool acceptHeld = true, cancelHeld = true;
    ePoint2 lastPointer = ePoint2(-1.0f, -1.0f);

    eRef<eUIArrayArea> area;
    eRef<eUITextArea> nameText, hintText;
    eRef<eUIImage> faces[NUM_KEYS];
    eRef<eUIImage> lights[NUM_KEYS];
    eRef<eUITextArea> labels[NUM_KEYS];
};
