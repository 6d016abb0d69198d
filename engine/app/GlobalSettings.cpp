/*
 * Holds the program-wide settings in one global instance: simulated platform, quality, controls,
 * difficulty and debug switches. Values start from the constructor, change through command-line
 * style options or setters, and reach scripts through the enumerated methods. The platform flags
 * are the source from which quality, the low switch and the control type are derived. Optional
 * hooks carry difficulty and handedness to storage outside this class, while
 * installSettingsReaders lets animation and bitmap loading read the settings.
 */
#include "engine/app/GlobalSettings.h"

#include "engine/anim/SimpleCtrl.h"
#include "engine/app/MiscINI.h"
#include "engine/render/ImageLoad.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Property.h"
#include "engine/core/lang.h"
#include "engine/core/String2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

// The member's name becomes the property's name as text, so renaming a field also renames the
// property.
#define SETTINGS_FLAG(name) ePropDesc::field(#name, PT_BOOL, E_OFFSETOF(eGlobalSettings, name))

static const ePropDesc s_settingsProps[] = {
    SETTINGS_FLAG(_isDebugUI),    SETTINGS_FLAG(_isDebugFX),    SETTINGS_FLAG(_isDebugAI),
    SETTINGS_FLAG(_isDebugHorse), SETTINGS_FLAG(_isDebugQuest), SETTINGS_FLAG(_isDebugSound),
    SETTINGS_FLAG(_isDebugAnim),  SETTINGS_FLAG(_isDebugRTC),   SETTINGS_FLAG(_isDebugCamera),
    SETTINGS_FLAG(_isAnimLowQuality), SETTINGS_FLAG(_canPanAndRotateAroundHero),
};

E_TYPE_IMPL(eGlobalSettings, Gadget, 0x7A561156, TYPE_CLASS, eGlobalSettings::handler, s_settingsProps,
            E_COUNTOF(s_settingsProps))

eGlobalSettings::Hooks eGlobalSettings::_Hooks;

eGlobalSettings theGlobalSettings;

// Sampled rotations read the animation quality switch through this hook.
static bool isAnimLowQuality()
{
    return theGlobalSettings.isAnimLowQuality();
}

namespace
{
// Names the global instance once the string machinery is up (the instance
// itself is built during static initialisation, in no fixed order with other
// files).
struct NameTheGlobalSettings
{
    NameTheGlobalSettings() { theGlobalSettings.setName("theGlobalSettings"); }
} s_nameTheGlobalSettings;

} // namespace

// Rotation controllers skip frames in the low animation quality; loading a
// bitmap by name chooses its stored form and quality by these settings and
// shifts its colours by the level's settings.
void installSettingsReaders()
{
    // Must be called before the animation and bitmap code can see these settings. The hooks read
    // the global instance at each call, so options parsed later still take effect.
    eSimpleRotationCtrl::_IsAnimLowQuality = &isAnimLowQuality;
    eBitmapLoad_Hooks.settings = [](eBitmapLoadSettings& s) {
        const eGlobalSettings& g = theGlobalSettings;
        s.archivedBitmaps = g.isUsingArchivedBitmaps();
        s.xboxOrSim = g.isXboxOrSim();
        s.pcOrSim = g.isPCOrSim();
        s.ps2OrSim = g.isPS2OrSim();
        s.textureLowQuality = g.isTextureLowQuality();
    };
    eBitmapLoad_Hooks.levelSetting = [](const char* key, const char* defaultValue) {
        return theMiscINI.getProp(key, defaultValue);
    };
}

eGlobalSettings::eGlobalSettings()
    : difficultyLevel(1), wiiSim(true), ps2Sim(false), xboxSim(false), quality(30.0f), leftHandedControl(false),
      low(true), controlType(0), archivedBitmaps(true), logging(true), demo(false), regionUSA(false),
      textureLowQuality(false), randomAccessPackage(false), zStreamPackage(false), padTrcBypass(false),
      _isDebugUI(false), _isDebugFX(false), _isDebugAI(false), _isDebugHorse(false), _isDebugQuest(false),
      _isDebugSound(false), _isDebugAnim(false), _isDebugCamera(false), _isDebugRTC(false), _isAnimLowQuality(true),
      _canPanAndRotateAroundHero(false)
{
    // Derives the values again from the flags: with wiiSim alone set, quality is 30, low is true
    // and the control type is 0. This writes fields directly, without the setters' logging and
    // hooks, which suits an object built during static initialisation.
    updateControlsAndQuality();
}

void eGlobalSettings::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Slot 7 is the one setLeftHandedControl writes, so a choice stored earlier is picked up here.
    // Without the hook the value is 0, which means right-handed. Anything but exactly 1 also
    // counts as right-handed.
    const float stored = _Hooks.getPersistentFloat ? _Hooks.getPersistentFloat(7) : 0.0f;
    setLeftHandedControl(stored == 1.0f);
}

void eGlobalSettings::end(Actor* a, State* s)
{
    Gadget::end(a, s);
}

eString eGlobalSettings::getLangID() const
{
    return theLang.getLangID();
}

eString eGlobalSettings::getOutputARName(const eString& base) const
{
    // A base of "fx" gives "fx\_build\_output_wii.ar" while wiiSim is set, and
    // "fx\_build\_output.ar" otherwise.
    return base + (wiiSim ? "\\_build\\_output_wii.ar" : "\\_build\\_output.ar");
}

void eGlobalSettings::updateControlsAndQuality()
{
    // ps2Sim is tested first, then wiiSim; with neither set, quality is 100. Earlier values are
    // overwritten, so option order matters: "-quality=50" followed by "-wii" ends at 30, while the
    // reverse order ends at 50.
    quality = ps2Sim ? 0.0f : (wiiSim ? 30.0f : 100.0f);
    low = wiiSim || ps2Sim;
    controlType = (xboxSim || ps2Sim) ? 1 : 0;
}

void eGlobalSettings::clearAllPlatformSimFlags()
{
    // Quality, low and control type keep their old values here, so callers set the new flag and
    // then call updateControlsAndQuality.
    wiiSim = ps2Sim = xboxSim = false;
}

void eGlobalSettings::setDifficultyLevel(int level)
{
    logStream() << " DIF LEVEL SET " << level << std::endl;
    difficultyLevel = level;
    // The hook is optional; progress field 0 receives the level as a float.
    if (_Hooks.setGameProgressField)
        _Hooks.setGameProgressField(0, float(level));
}

void eGlobalSettings::setQuality(float q)
{
    logStream() << "theGlobalSettings::setQuality( " << q << "% )" << std::endl;
    quality = q;
}

void eGlobalSettings::setLow(bool on)
{
    logStream() << "theGlobalSettings::setLow(" << (on ? "true" : "false") << std::endl;
    low = on;
}

void eGlobalSettings::setLeftHandedControl(bool on)
{
    logStream() << "theGlobalSettings::setLeftHandedControl(" << on << std::endl;
    leftHandedControl = on;
    // Stores 1 or 0 in slot 7, the form begin compares against.
    if (_Hooks.setPersistentFloat)
        _Hooks.setPersistentFloat(7, on ? 1.0f : 0.0f);
}

void eGlobalSettings::setTextureLowQuality(bool on)
{
    if (on)
        logStream() << eyellow << "INFO: using low quality textures..." << enormal << std::endl;
    // Bitmap loading asks for this flag through the settings hook, so the change shows in later
    // queries.
    textureLowQuality = on;
}

int eGlobalSettings::parseOption(const char* o)
{
    // Prefix options accept trailing text, exact ones do not: "-easy1" counts as "-easy", but
    // "-demo1" matches nothing and returns -1. The first match wins, so a new prefix must not hide
    // a longer option tested after it.
    auto prefix = [o](const char* p) { return std::strncmp(o, p, std::strlen(p)) == 0; };
    auto exact = [o](const char* p) { return std::strcmp(o, p) == 0; };
    if (prefix("-easy"))
        difficultyLevel = 0;
    else if (prefix("-hard"))
        difficultyLevel = 2;
    else if (prefix("-pc"))
    {
        clearAllPlatformSimFlags();
        updateControlsAndQuality();
    }
    else if (prefix("-wii"))
    {
        clearAllPlatformSimFlags();
        wiiSim = true;
        updateControlsAndQuality();
    }
    else if (prefix("-ps2"))
    {
        clearAllPlatformSimFlags();
        ps2Sim = true;
        updateControlsAndQuality();
    }
    else if (prefix("-xbox"))
    {
        clearAllPlatformSimFlags();
        xboxSim = true;
        updateControlsAndQuality();
    }
    else if (prefix("-quality="))
    {
        char* end = nullptr;
        // Nine characters make up "-quality=", so "-quality=75" parses "75". A value such as 150
        // only draws a warning: the old quality stays, and the option still counts as recognised.
        const float q = std::strtof(o + 9, &end);
        if (q >= 0.0f && q <= 100.0f)
            setQuality(q);
        else
            warningf("'%s' out of range. must be [0..100].", o);
    }
    else if (prefix("-lefthanded"))
        setLeftHandedControl(true);
    else if (prefix("-usebuttons"))
        controlType = 1;
    else if (prefix("-low"))
        setLow(true);
    else if (exact("-useeb"))
        archivedBitmaps = true;
    else if (exact("-nolog"))
        logging = false;
    else if (exact("-demo"))
        demo = true;
    else if (exact("-usa"))
        regionUSA = true;
    else if (exact("-userpk"))
        enableRandomFileAccessPackage();
    else if (exact("-usezstr"))
        enableZStreamPackage();
    else if (exact("-nopadtrc"))
        padTrcBypass = true;
    else if (exact("-debugrtc"))
        _isDebugRTC = true;
    else
        return -1;
    // 1 means the option was recognised, -1 that it was not; the message handler passes the same
    // result on.
    return 1;
}

int eGlobalSettings::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        // The parameter must be a string object before the cast; a null or other type gives -1.
        // The option goes to the global instance, whichever object received the message.
        if (v && v->instanceOf(&eString2::_TypeInfo))
            return theGlobalSettings.parseOption(static_cast<eString2*>(v)->value.c_str());
        return -1;
    }
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        // The text given with each method is the name it is published under, so it must stay
        // stable for callers that look it up.
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eGlobalSettings::isFinal>(e, "isFinal", t);
        enumMethod<&eGlobalSettings::isPC>(e, "isPC", t);
        enumMethod<&eGlobalSettings::isPCOrSim>(e, "isPCOrSim", t);
        enumMethod<&eGlobalSettings::isXbox>(e, "isXbox", t);
        enumMethod<&eGlobalSettings::isXboxOrSim>(e, "isXboxOrSim", t);
        enumMethod<&eGlobalSettings::isWii>(e, "isWii", t);
        enumMethod<&eGlobalSettings::isWiiOrSim>(e, "isWiiOrSim", t);
        enumMethod<&eGlobalSettings::isPS2>(e, "isPS2", t);
        enumMethod<&eGlobalSettings::isPS2OrSim>(e, "isPS2OrSim", t);
        enumMethod<&eGlobalSettings::isPSP>(e, "isPSP", t);
        enumMethod<&eGlobalSettings::isDemo>(e, "isDemo", t);
        enumMethod<&eGlobalSettings::getQuality>(e, "getQuality", t);
        enumMethod<&eGlobalSettings::setDifficultyLevel>(e, "setDifficultyLevel", t);
        enumMethod<&eGlobalSettings::getDifficultyLevel>(e, "getDifficultyLevel", t);
        enumMethod<&eGlobalSettings::isLeftHandedControl>(e, "isLeftHandedControl", t);
        enumMethod<&eGlobalSettings::setLeftHandedControl>(e, "setLeftHandedControl", t);
        enumMethod<&eGlobalSettings::getControlType>(e, "getControlType", t);
        enumMethod<&eGlobalSettings::isUsingWiimote>(e, "isUsingWiimote", t);
        enumMethod<&eGlobalSettings::enableXboxXMPMusic>(e, "enableXboxXMPMusic", t);
        enumMethod<&eGlobalSettings::getLangID>(e, "getLangID", t);
        enumMethod<&eGlobalSettings::isPadTrcBypassed>(e, "isPadTrcBypassed", t);
        enumMethod<&eGlobalSettings::isDebugUI>(e, "isDebugUI", t);
        enumMethod<&eGlobalSettings::isDebugFX>(e, "isDebugFX", t);
        enumMethod<&eGlobalSettings::isDebugAI>(e, "isDebugAI", t);
        enumMethod<&eGlobalSettings::isDebugHorse>(e, "isDebugHorse", t);
        enumMethod<&eGlobalSettings::isDebugQuest>(e, "isDebugQuest", t);
        enumMethod<&eGlobalSettings::isDebugSound>(e, "isDebugSound", t);
        enumMethod<&eGlobalSettings::isDebugAnim>(e, "isDebugAnim", t);
    }
    // Reached after the enumeration too, so Gadget can add its own entries.
    return Gadget::_TypeInfo.handler(self, msg);
}
