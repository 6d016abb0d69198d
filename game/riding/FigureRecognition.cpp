/*
 * Shows a sequence of symbols on a UI overlay and scores the player for answering each with the
 * matching movement. update turns the input into a list of stick sectors or roll steps in
 * inputLeft, brings up the next symbol from leftCombination when it is due, and has checkSymbol
 * compare the two. Drawing takes a separate path, through the proxy hung in the UI group, and it
 * is there that a symbol changes from state to state and finally disappears. begin has to load the
 * animations and attach the overlay before a sequence can show anything.
 */
#include "game/riding/FigureRecognition.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageList.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIRoot.h"

#include <algorithm>
#include <cmath>

E_TYPE_IMPL(eFigureRecognition, Gadget, 0x56AC7A4, TYPE_CLASS, eFigureRecognition::handler, nullptr, 0)

namespace
{
// One letter stands for one symbol, A to D for kinds 0 to 3, so this sequence has 14 symbols.
const char* const kDefaultCombination = "AAABBBCCCDDDDD";
const float kPi = 3.14159265358979f;
const float kDegToRad = kPi / 180.0f;

// The symbol animations by setting, kinds 0 to 3.
const char* const kWiiImages[4] = {
    "ui//hud//dressage//Events//wii//gora.ifl", "ui//hud//dressage//Events//wii//dol.ifl",
    "ui//hud//dressage//Events//wii//lewo.ifl", "ui//hud//dressage//Events//wii//prawo.ifl"};
const char* const kPS2Images[4] = {"ui//hud//dressage//Events//galka_krecenie_ps2//rotate_left.ifl",
                                   "ui//hud//dressage//Events//galka_krecenie_ps2//rotate_right.ifl",
                                   "ui//hud//dressage//Events//Galka_boki_ps2//moveLeftRight.ifl",
                                   "ui//hud//dressage//Events//Galka_przod_tyl_ps2//moveUpDown.ifl"};
// The index is the symbol's kind, and checkSymbol relies on it: with a stick, kinds 0 and 1 are
// answered by turning, kind 2 by moving along x and kind 3 by moving along y.
const char* const kStickImages[4] = {"ui//hud//dressage//Events//galka_krecenie//rotate_left.ifl",
                                     "ui//hud//dressage//Events//galka_krecenie//rotate_right.ifl",
                                     "ui//hud//dressage//Events//Galka_boki//moveLeftRight.ifl",
                                     "ui//hud//dressage//Events//Galka_przod_tyl//moveUpDown.ifl"};
const char* const kPCImages[4] = {
    "ui//hud//dressage//Events//pc//left//left.ifl", "ui//hud//dressage//Events//pc//right//right.ifl",
    "ui//hud//dressage//Events//pc//up//up.ifl", "ui//hud//dressage//Events//pc//down/down.ifl"};
const char* const kFailImage = "ui//hud//dressage//Events//fail//fail.ifl";
const char* const kSuccessImage = "ui//hud//dressage//Events//success//success.ifl";

// Without a current scene this gives 0, so the timers fed from it stand still.
float sceneFrameTime()
{
    eScene* scene = eScene::current();
    return scene ? scene->anim.getDelta() : 0.0f;
}

// Returns a bare new object; the caller has to put it into an eRef at once, as begin does.
eIfl* loadIfl(const eString& path)
{
    eIfl* ifl = new eIfl();
    ifl->upload(path.c_str(), eMaterial::TM_BLEND, false, nullptr, eTexture::CLAMP, eTexture::CLAMP, false);
    return ifl;
}

// A still stick counts its idle time twice, and a long rest forgets the
// sectors collected so far.
void idle(eRecognitionDataContainer& c)
{
    // addDataToStick has already added this frame, so the limit of 15 is passed after about 7.5
    // units of rest.
    c.idleTime += sceneFrameTime();
    if (c.idleTime > 15.0f && c.sectors.count > 0)
        c.sectors.empty();
}
} // namespace

// ---------------------------------------------------------------------------

eRecognitionDataContainer::eRecognitionDataContainer()
    : idleTime(0.0f), prevRotation(0), rotation(0), filtered(0.0f, 0.0f), rollDeltas{}, rollIndex(0), prevRoll(0.0f),
      cooldown(0.0f)
{
}

eRecognitionDataContainer::~eRecognitionDataContainer() = default;

// Clears the roll history only. The collected sectors, the smoothed swing and the last reported
// rotation stay as they are.
void eRecognitionDataContainer::resetRoll()
{
    for (float& d : rollDeltas)
        d = 0.0f;
    rollIndex = 0;
    prevRoll = 0.0f;
    cooldown = 0.0f;
}

// ---------------------------------------------------------------------------

const char* const eDressageSymbol::OK_SAMPLE = "ui\\_sound\\figures\\ok.wav";
const char* const eDressageSymbol::WRONG_SAMPLE = "ui\\_sound\\figures\\wrong.wav";

eDressageSymbol::eDressageSymbol()
    : overlayTime(0.0f), x(0.0f), y(0.0f), scale(0.0f), elapsed(0.0f), waitTime(40.0f), visible(false), state(GONE),
      appearTime(5.0f), remaining(0.0f), image(nullptr), successImage(nullptr), failImage(nullptr), vanishTime(5.0f),
      frameTime(0.0f)
{
}

// Looks up the emitter afresh for the current scene. Without a scene it is null and play stays
// silent.
void eDressageSymbol::begin()
{
    eScene* scene = eScene::current();
    emitter = eRef<eNode>(scene ? getSceneGlobalAmbSoundEmiter(scene) : nullptr);
    if (eUIRoot::_LoadSound)
    {
        eUIRoot::_LoadSound(eString(OK_SAMPLE));
        eUIRoot::_LoadSound(eString(WRONG_SAMPLE));
    }
}

void eDressageSymbol::play(const char* sample)
{
    // The sound engine plays it at full volume, normal pitch, centred.
    if (emitter && eUIRoot::_PlaySound)
        eUIRoot::_PlaySound(emitter.get(), eString(sample));
}

void eDressageSymbol::show()
{
    visible = true;
    elapsed = 0.0f;
    state = APPEARING;
    appearTime = vanishTime = 5.0f;
    // The symbol's whole time on screen. With a wait of 40 that is 50: 5 to appear, 40 to wait and
    // 5 left over after a timeout.
    remaining = waitTime + 10.0f;
    overlayTime = 0.0f;
}

// Ends the symbol early with a verdict. elapsed restarts at 0 because draw times the closing phase
// from this moment, and remaining is cut to 20 however much was left.
void eDressageSymbol::hide(bool performed)
{
    state = performed ? PERFORMED : FAILED;
    play(performed ? OK_SAMPLE : WRONG_SAMPLE);
    elapsed = 0.0f;
    remaining = 20.0f;
}

// Only moves the clocks; the states that depend on them change in draw.
void eDressageSymbol::update(float dt)
{
    frameTime = dt;
    elapsed += dt;
    remaining -= dt;
}

// Advances the state machine as well as drawing. A null dc skips the drawing but not the state
// changes. visible is cleared at the end of this method, and updateSymbols holds back the next
// symbol until that has happened.
void eDressageSymbol::draw(eDrawContext* dc)
{
    if (!visible)
        return;
    if (state == APPEARING)
    {
        float r = elapsed / appearTime;
        if (r >= 1.0f)
        {
            r = 1.0f;
            state = WAITING;
            // Restarted so that the waiting time is counted without the time spent appearing.
            elapsed = 0.0f;
        }
        // Grows fast and then eases out: half way through, the symbol already has 0.71 of its
        // size.
        scale = std::sin(90.0f * kDegToRad * r);
    }
    else if (state == WAITING)
    {
        scale = 1.0f;
        if (elapsed >= waitTime)
        {
            // Out of time: the symbol fails with the wrong sound.
            play(WRONG_SAMPLE);
            state = FAILED;
            elapsed = 0.0f;
        }
    }
    else if (state == PERFORMED)
    {
        // The success picture stays at full size for 10 units, then shrinks over vanishTime, so it
        // is gone at 15, within the 20 that hide allows.
        float r = elapsed < 10.0f ? 0.0f : (elapsed - 10.0f) / vanishTime;
        if (r >= 1.0f)
        {
            r = 1.0f;
            state = GONE;
        }
        // The nested curve starts slowly and ends fast: r = 0.5 still leaves about 0.56 of the
        // size, and r = 1 leaves 0.
        scale = 1.0f - std::sin(90.0f * kDegToRad * (1.0f - std::cos(90.0f * kDegToRad * r)));
    }
    else if (state == FAILED)
    {
        float r = elapsed < 20.0f ? 0.0f : (elapsed - 20.0f) / vanishTime;
        if (r >= 1.0f)
        {
            r = 1.0f;
            state = GONE;
        }
        scale = 1.0f - std::sin(90.0f * kDegToRad * r);
    }
    else
        scale = 0.0f;

    if (image)
    {
        const float size = 128.0f * scale;
        eMaterial* m = image->getMaterialByTime(0.8f * elapsed);
        float w = 0.0f, h = 0.0f;
        if (m && m->maps.count > 0 && m->maps[0] && m->maps[0]->getBitmap())
        {
            // Sizes are relative to 256 pixels, so a 256-pixel bitmap covers 128 units at full
            // scale. If no bitmap is found, w and h stay 0 and the symbol is drawn with no area.
            w = float(m->maps[0]->getBitmap()->getWidth()) / 256.0f;
            h = float(m->maps[0]->getBitmap()->getHeight()) / 256.0f;
        }
        const eFigureRecognition::Setting s = eFigureRecognition::setting();
        if (s == eFigureRecognition::SETTING_WII || s == eFigureRecognition::SETTING_PS2)
        {
            // A bitmap of 128 pixels on these settings therefore covers the same area as one of
            // 256 elsewhere.
            w *= 2.0f;
            h *= 2.0f;
        }
        if (dc && m)
        {
            dc->setMaterial(m, 0);
            drawTexturedAlphaRect(x - 0.5f * w * size, y - 0.5f * h * size, w * size, h * size,
                                  ePoint3(1.0f, 1.0f, 1.0f), 1.0f);
        }
        eIfl* overlay = state == FAILED ? failImage : state == PERFORMED ? successImage : nullptr;
        if (overlay && overlay->materials.count > 0)
        {
            const float last = float(overlay->materials.count - 1);
            // Clamped to the last frame, so the overlay plays once and then holds. On failure it
            // runs at 0.4 of the speed: a last frame of 20 is reached at an overlayTime of 50.
            const float t = std::min(state == FAILED ? 0.4f * overlayTime : overlayTime, last);
            if (dc)
            {
                dc->setMaterial(overlay->getMaterialByTime(t), 0);
                drawTexturedAlphaRect(x - 0.5f * size, y - 0.5f * size, size, size, ePoint3(1.0f, 1.0f, 1.0f), 1.0f);
            }
        }
        if (state == FAILED || state == PERFORMED)
            overlayTime += frameTime;
    }
    // Used up by this draw, so a second draw before the next update does not advance the overlay
    // again.
    frameTime = 0.0f;
    if (remaining <= 0.0f)
        visible = false;
}

// ---------------------------------------------------------------------------

eFigureRecognition::eFigureRecognition()
    : sequenceRunning(false), symbolTimer(0.0f), timeDistanceBetweenSymbols(70.0f), leftCombination(kDefaultCombination),
      rightCombination(kDefaultCombination), speed(40.0f), active(false), score(0), combinationPos(0), currentKind(-1)
{
}

eFigureRecognition::~eFigureRecognition()
{
    // The proxy may outlive the gadget in the UI group: it must not call back.
    if (drawProxy)
        drawProxy->target = nullptr;
    if (uiTransform)
        uiTransform->detach();
}

int eFigureRecognition::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eFigureRecognition::getScore>(e, "getScore", t);
        enumMethod<&eFigureRecognition::startSequence>(e, "startSequence", t);
        enumMethod<&eFigureRecognition::stop>(e, "stop", t);
        e->enumAutoSProp3("leftCombination", E_OFFSETOF(eFigureRecognition, leftCombination), kDefaultCombination);
        e->enumAutoSProp3("rightCombination", E_OFFSETOF(eFigureRecognition, rightCombination), kDefaultCombination);
        e->enumAutoFProp3("speed", E_OFFSETOF(eFigureRecognition, speed), 40.0f);
        e->enumAutoFProp3("timeDistanceBetweenSymbols", E_OFFSETOF(eFigureRecognition, timeDistanceBetweenSymbols),
                          70.0f);
    }
    return eObject::handler(self, msg);
}

eFigureRecognition::Setting eFigureRecognition::setting()
{
    if (theGlobalSettings.isWiiOrSim())
        return SETTING_WII;
    if (theGlobalSettings.isPS2OrSim())
        return SETTING_PS2;
    if (theGlobalSettings.isXboxOrSim())
        return SETTING_XBOX;
    return SETTING_PC;
}

// True when the symbols are plain directions, read straight from the input axes in checkSymbol;
// update collects no sectors for this case.
bool eFigureRecognition::plainDirections()
{
    return setting() == SETTING_PC && theGlobalSettings.getControlType() == 0;
}

void eFigureRecognition::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The state may begin more than once. Without this the new animations would be added after the
    // old ones and the kinds would still pick the old ones.
    symbolImages.empty();
    const char* const* first = kStickImages;
    switch (setting())
    {
    case SETTING_WII: first = kWiiImages; break;
    case SETTING_PS2: first = kPS2Images; break;
    default: first = plainDirections() ? kPCImages : kStickImages; break;
    }
    for (int k = 0; k < 4; ++k)
        symbolImages.add(eRef<eIfl>(loadIfl(eString(first[k]))));
    // Xbox and the other PC controls carry the direction animations too,
    // after their own, though nothing shows them.
    if (first == kStickImages)
        for (int k = 0; k < 4; ++k)
            symbolImages.add(eRef<eIfl>(loadIfl(eString(kPCImages[k]))));
    failImage = eRef<eIfl>(loadIfl(eString(kFailImage)));
    successImage = eRef<eIfl>(loadIfl(eString(kSuccessImage)));
    // The symbol on the screen must not keep the animations just replaced.
    symbol.image = nullptr;
    symbol.successImage = successImage.get();
    symbol.failImage = failImage.get();

    // One overlay node a gadget, however often its state begins.
    if (!uiTransform)
    {
        uiTransform = new eTransform();
        uiTransform->setName(getName());
        drawProxy = new eDrawProxy(this, true, true);
        uiTransform->attachChild(drawProxy.get(), -1);
    }
    drawProxy->target = this;
    // The parent test covers both cases: a repeated begin does not attach the overlay twice, and a
    // begin after end, which detached it, hangs it up again.
    if (eGroup* g = theUIManager.getUIGroup(a, true))
        if (!uiTransform->getParent())
            g->attachChild(uiTransform.get(), -1);
    symbol.begin();
}

void eFigureRecognition::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    inputLeft.sectors.empty();
    // An ended gadget draws nothing: its overlay leaves the UI group.
    if (uiTransform)
        uiTransform->detach();
}

// Stops the sequence by clearing active and puts the symbol back to its starting place. This is
// also where speed becomes the symbol's waiting time, so a changed speed takes effect with the
// next restart. The score is kept until startSequence.
void eFigureRecognition::restart()
{
    active = false;
    combinationPos = 0;
    symbol.successImage = successImage.get();
    symbol.failImage = failImage.get();
    symbol.image = nullptr;
    symbol.x = 0.2f * ORTHO_W;
    symbol.y = 0.5f * ORTHO_H;
    symbol.waitTime = speed;
    inputLeft.resetRoll();
}

void eFigureRecognition::startSequence()
{
    sequenceRunning = true;
    symbolTimer = timeDistanceBetweenSymbols; // the first symbol comes at once
    active = true;
    score = 0;
    combinationPos = 0;
}

// Brings up the next symbol when two conditions hold: the previous one has left the screen and the
// spacing has passed. The timer also runs while a symbol is visible, so the spacing is measured
// from start to start: with 70 and a symbol lasting 50, the pause between them is 20.
void eFigureRecognition::updateSymbols()
{
    if (combinationPos >= leftCombination.length() || !sequenceRunning)
        return;
    symbolTimer += sceneFrameTime();
    if (symbol.visible || symbolTimer < timeDistanceBetweenSymbols)
        return;
    // Subtracting, not zeroing, keeps the excess: a timer at 72 starts the next interval at 2, so
    // the rhythm does not drift with the frame rate.
    symbolTimer -= timeDistanceBetweenSymbols;
    // 'C' gives 2. A letter outside A to D, such as 'E' or a small 'a', becomes -1, the blank
    // symbol.
    const int kind = leftCombination[combinationPos++] - 'A';
    currentKind = kind >= 0 && kind <= 3 ? kind : -1;
    // A blank symbol shows nothing and only runs out of time.
    symbol.image = currentKind >= 0 && currentKind < symbolImages.count ? symbolImages[currentKind].get() : nullptr;
    symbol.show();
}

void eFigureRecognition::update(eAnimate* clock)
{
    // Input is collected before the test of active, so sectors made before the sequence starts can
    // still be in the list when the first symbol comes.
    const float dt = clock ? clock->getDelta() : 0.0f;
    switch (setting())
    {
    case SETTING_WII:
        updateAccelerometrs(inputLeft, theGlobalSettings.isLeftHandedControl() ? eInputManager::getNunchuckAcc()
                                                                               : eInputManager::getAcc());
        break;
    case SETTING_PS2:
    case SETTING_XBOX: addDataToStick(inputLeft, ePoint2(eInputManager::getLX(), eInputManager::getLY())); break;
    case SETTING_PC:
        if (theGlobalSettings.getControlType() == 1)
            addDataToStick(inputLeft, ePoint2(eInputManager::getLX(), eInputManager::getLY()));
        break;
    }
    if (!active)
        return;
    // The order matters: a symbol brought up here gets its first time step and its first check in
    // the same update.
    updateSymbols();
    symbol.update(dt);
    if (currentKind > -1 && symbol.isStillEatable())
    {
        // A positive result is a hit, -1 a wrong movement, and 0 means nothing is decided yet and
        // the symbol stays.
        const int r = checkSymbol(inputLeft, currentKind);
        if (r > 0)
        {
            ++score;
            symbol.hide(true);
            // Cleared so that the same symbol cannot score again while its success picture is
            // still showing.
            currentKind = -1;
        }
        else if (r == -1)
            symbol.hide(false);
    }
}

void eFigureRecognition::draw(eDrawContext* dc) { symbol.draw(dc); }

// Turns a stick position into one of four sectors and appends it to the list when it changes.
// Positions near the middle, or in the narrow gaps between sectors, count as rest and go to idle.
void eFigureRecognition::addDataToStick(eRecognitionDataContainer& c, ePoint2 p)
{
    c.idleTime += sceneFrameTime();
    const float len = std::sqrt(p.x * p.x + p.y * p.y);
    // Written as a negation so that a NaN length is treated as rest too.
    if (!(len > 0.5f))
    {
        idle(c);
        return;
    }
    p.x /= len;
    p.y /= len;
    // The angle is measured from +y towards +x and shifted by 15 degrees, so the main directions
    // fall inside sectors, away from the gaps: +y gives 15 (sector 1), +x 105 (sector 2), -y 195,
    // wrapped to -165 (sector 3), and -x -75 (sector 4).
    int a = int(std::atan2(p.x, p.y) / kDegToRad + 15.0f);
    if (a > 180)
        a -= 360;
    int sector = 0;
    if (a >= 3 && a <= 87)
        sector = 1;
    else if (a >= 93 && a <= 177)
        sector = 2;
    else if (a >= -177 && a <= -93)
        sector = 3;
    else if (a >= -87 && a <= -3)
        sector = 4;
    if (sector == 0)
    {
        idle(c);
        return;
    }
    c.idleTime = 0.0f;
    // Holding the stick still adds nothing, so neighbouring entries always differ; the detectors
    // count changes, not frames.
    if (c.sectors.count == 0 || c.sectors[c.sectors.count - 1] != sector)
        c.sectors.add(sector);
}

void eFigureRecognition::updateAccelerometrs(eRecognitionDataContainer& c, ePoint3 acc)
{
    const float roll = std::atan2(acc.y, acc.z);
    const float ax = std::fabs(acc.x);
    // Weak and extreme readings drop the smoothed value to 0 at once, so a following swing the
    // other way does not first have to work off the old sign.
    if (ax > 1.2f && ax < 20.0f)
        c.filtered = ePoint2(0.8f * c.filtered.x + 0.2f * acc.x, 0.0f);
    else
        c.filtered = ePoint2(0.0f, 0.0f);
    // A swing to +x gives sector 2, to -x sector 4.
    const float fx = c.filtered.x;
    // Only the sign is passed on, as a full stick deflection, so swings share the sector list and
    // the idle rule with the stick.
    addDataToStick(c, fx != 0.0f ? ePoint2(fx > 0.0f ? 1.0f : -1.0f, 0.0f) : ePoint2(0.0f, 0.0f));

    const float a = -roll;
    // A step from 3.1 to -3.1 reads as 6.2 although the hand hardly moved, so only the new angle
    // is kept.
    if (std::fabs(a - c.prevRoll) > 2.0f)
        c.prevRoll = a; // wrapped round: no sample
    else
    {
        c.rollDeltas[c.rollIndex] = a - c.prevRoll;
        c.prevRoll = a;
        c.rollIndex = (c.rollIndex + 1) % 5;
    }

    float s = 0.0f;
    if (c.cooldown <= 0.0f)
    {
        int moving = 0;
        float largest = -100.0f, smallest = 100.0f;
        for (float d : c.rollDeltas)
        {
            // Steps up to 0.1 radians count as trembling; at least two larger ones among the last
            // five are needed.
            if (std::fabs(d) > 0.1f)
                ++moving;
            largest = std::max(largest, d);
            smallest = std::min(smallest, d);
        }
        // The sum without the extremes, so one jolt does not make a roll.
        if (moving >= 2)
            for (float d : c.rollDeltas)
                if (d != largest && d != smallest)
                    s += d;
    }
    // With steps 0.1, 0.5, 0.6, 0.7 and 0.9 the extremes drop out and the sum is 1.8, which gives
    // class 3. The same steps with negative signs give class 2.
    const int cls = s < -1.0f ? 2 : s > 1.0f ? 3 : 0;
    // Counted down before it is set, so a detected roll blocks the next one for the full 25 units.
    c.cooldown = std::max(c.cooldown - sceneFrameTime(), 0.0f);
    if (cls != 0)
        c.cooldown = 25.0f;
    // A roll is reported for a single update only, since the cooldown makes the next class 0.
    // checkSymbol therefore has to read it in the same update, as update does.
    c.rotation = cls != c.prevRotation ? cls : 0;
    c.prevRotation = cls;
}

// Compares the collected input with the symbol's kind. The detectors' codes for a match are passed
// through as they are; the caller only looks at the sign.
int eFigureRecognition::checkSymbol(eRecognitionDataContainer& c, int kind)
{
    if (plainDirections())
    {
        const float lx = eInputManager::getLX(), ly = eInputManager::getLY();
        if (kind == 0 && lx < -0.5f)
            return 3;
        if (kind == 1 && lx > 0.5f)
            return 2;
        if (kind == 2 && ly > 0.5f)
            return 5;
        if (kind == 3 && ly < -0.5f)
            return 4;
        // The right direction was tested first, so a diagonal that includes it still counts as a
        // hit. Other deflections beyond 0.5 fail, and a centred input stays undecided.
        return std::fabs(lx) > 0.5f || std::fabs(ly) > 0.5f ? -1 : 0;
    }
    const bool wii = setting() == SETTING_WII;
    if (kind == 0 || kind == 1)
    {
        const int r = detectRotation(c);
        if (r == 2 && kind == 0)
            return 2;
        if (r == 3 && kind == 1)
            return 3;
        // Code 1 (too few sectors) and a clean turn the other way both leave the symbol open; only
        // a muddled movement, code 0, fails it. On Wii 0 just means that no roll happened, so it
        // must not fail.
        return !wii && r == 0 ? -1 : 0;
    }
    if (kind == 2 || kind == 3)
    {
        const int r = detectDirection(c);
        if (r == 5 && kind == 2)
            return 5;
        if (r == 4 && kind == 3)
            return 4;
        return !wii && r == 0 ? -1 : 0;
    }
    return 0;
}

int eFigureRecognition::detectRotation(eRecognitionDataContainer& c)
{
    if (setting() == SETTING_WII)
        return c.rotation == 3 ? 3 : c.rotation == 2 ? 2 : 0;
    // Code 1 asks for more input and leaves the list alone, so that it can grow.
    if (c.sectors.count < 4)
        return 1;
    // Sectors 3, 4, 1, 2 give two steps up, with 4 to 1 skipped, so the result is 2. Sectors 2, 1,
    // 4, 3 give 3 in the same way, and 1, 2, 1, 2 goes both ways and gives 0.
    int up = 0, down = 0;
    for (int i = 1; i < c.sectors.count; ++i)
    {
        const int a = c.sectors[i - 1], b = c.sectors[i];
        // Passing between the first and the last sector turns neither way.
        if (b > a && !(a == 1 && b == 4))
            ++up;
        else if (b < a && !(a == 4 && b == 1))
            ++down;
    }
    // The movement is used up whatever the verdict, so one turn cannot answer two symbols.
    c.sectors.empty();
    return up > 0 && down == 0 ? 2 : down > 0 && up == 0 ? 3 : 0;
}

int eFigureRecognition::detectDirection(eRecognitionDataContainer& c)
{
    if (c.sectors.count < 2)
        return 1;
    int r = 0;
    if (setting() == SETTING_WII)
    {
        // Swings produce only sectors 2 and 4, and neighbours differ, so the first entry tells
        // which way the player swung first; the return swing completes the pair.
        if (c.sectors[0] == 2 && c.sectors[1] == 4)
            r = 5;
        else if (c.sectors[0] == 4 && c.sectors[1] == 2)
            r = 4;
    }
    else
    {
        // A back-and-forth movement stays on one axis: 1, 3 gives 4 and 2, 4 gives 5, while 1, 2
        // leaves the axis and gives 0. With at least two entries both flags cannot stay true.
        bool oddOnly = true, evenOnly = true;
        for (int i = 0; i < c.sectors.count; ++i)
        {
            const int v = c.sectors[i];
            oddOnly = oddOnly && (v == 1 || v == 3);
            evenOnly = evenOnly && (v == 2 || v == 4);
        }
        r = oddOnly ? 4 : evenOnly ? 5 : 0;
    }
    c.sectors.empty();
    return r;
}
