// eUIFoalCare: the foal-care panel. While the pointer rests on the foal (a
// ray from the camera through the pointer meets the foal's extra box) and
// moves at a gentle pace, small hearts rise along a curve into a big heart
// whose fill shows the care still needed; each heart that arrives lowers the
// need by 5 and tells the script ("heartBonus"). The script shows and hides
// the panel and reads the need.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eExtraAlbox;
class eUINode;

class eUIFoalCare : public eUIRoot
{
    E_TYPE(eUIFoalCare)
    E_HANDLER(eUIFoalCare)
public:
    enum
    {
        NUM_HEARTS = 40,
        MAX_TRAIL = 6
    };
    struct SmallHeart
    {
        eUINode* node = nullptr; // a node of the layout
        float startTime = 0.0f;
        bool idle = true;
        bool arrived = false;
        float arrivalTime = 0.0f;
        float speed = 0.0f;
        float offset = 0.0f;
    };

    eUIFoalCare();
    ~eUIFoalCare() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void show(bool on);
    float getState() { return need; }

    // Whether the ray through the pointer meets the foal's box.
    bool pointerOnFoal();
    // One update of dt frames with the pointer (0..1) on the foal or not.
    void step(float dt, const ePoint2& pointer, bool onFoal);
    ePoint2 heartPosition(const SmallHeart& h, float t) const;
    void showFill();

    // --- Fields, in order ---
    eArray<SmallHeart> hearts;
    // Set by the script's property, which writes the pointer as it stands:
    // a gadget of the same actor, not counted (a counted reference here
    // released one it never took when the actor went).
    eExtraAlbox* extraAlbox = nullptr;
    eArray<ePoint2> trail;
    bool shown;
    float need;
    float pending;
    float spawnClock;
    float clock;
    float speedBase;
    float spread;
    ePoint2 curve[4];
    float spawnInterval;
};

extern unsigned int eUIFoalCare_ClassID;
