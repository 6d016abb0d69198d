/*
 * Plays a real-time cut-scene whose animation frames arrive through the music driver while it
 * streams the soundtrack. begin() loads the header and makes the camera, restart() binds the
 * header's actors to scene nodes, and play() hangs controllers on those nodes. From then on
 * consumeAnimSubpacket() fills a ring of frames, preUpdate() moves the clock, and
 * updateTimeChange() picks two ring slots and a blend factor, which the controllers read through
 * getAnimatedSRP() and getAnimatedVis(). Stopping gives the nodes back and cuts the controllers
 * off from the gadget. Frame counts run on without wrapping; only frameA and frameB are slots.
 */
#include "game/sound/RtcFile.h"

#include "engine/app/GlobalSettings.h"
#include "platform/os/ByteOrder.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/TempArea.h"
#include "engine/core/Timer.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraFilters.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"
#include "game/custom/CustomisationAssetManager.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

E_TYPE_IMPL(eRtcFile, Gadget, 0x5e933bb5, TYPE_CLASS, &eRtcFile::handler, nullptr, 0)
E_TYPE_IMPL(eRtcSRPCtrl, eCtrl<eSRP>, 0xa16cc2e0, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eRtcVisCtrl, eCtrl<float>, 0x5e933d22, TYPE_CLASS, &eObject::handler, nullptr, 0)

eString eRtcFile::_AlreadyPlayedRtcName;

namespace
{
// The soundtrack: 16-bit stereo at 32 kHz, 16,384-byte blocks, 30 frames a
// second.
constexpr float kFramesPerBlock = 30.0f * float(RTC_AUDIO_BLOCK_BYTES) / 128000.0f;
// The clock never falls further behind the newest frame than this, so the
// two frames it shows are still in the 128-frame ring.
constexpr uint32_t kMaxLag = 125;

bool debugRtc() { return theGlobalSettings.isDebugRTC(); }

// Maps 16-bit fixed point to the range from -1 up to just under 1: 16384 becomes 0.5. The result
// is not normalised; for sampled poses sanitize() replaces one whose length strays too far from 1.
eQuat quatOf(const int16_t c[4])
{
    return eQuat(float(c[0]) / 32768.0f, float(c[1]) / 32768.0f, float(c[2]) / 32768.0f, float(c[3]) / 32768.0f);
}

// Native-order channels of a frame in the ring.
float nativeFloat(const unsigned char* p)
{
    // Copied byte by byte, because the address comes from an offset in the header and need not be
    // aligned for a float.
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

eQuat nativeQuat(const unsigned char* p)
{
    int16_t c[4];
    std::memcpy(c, p, sizeof c);
    return quatOf(c);
}

// Each sanity report is printed once per run.
struct RtcWarningsState
{
    // One mark for each W_ value below, so a new kind of report needs a longer array. Static
    // storage starts them all as false.
    bool warned[6];
};
RtcWarningsState g_rtcWarnings;
enum
{
    W_POS_NAN,
    W_ROT_NAN,
    W_SCL_NAN,
    W_POS_RANGE,
    W_ROT_RANGE,
    W_SCL_RANGE
};
void warnOnce(int which, const char* text)
{
    if (g_rtcWarnings.warned[which])
        return;
    g_rtcWarnings.warned[which] = true;
    dcolorYellow();
    dprintf("%s", text);
    dcolorNormal();
}

// Replaces each unusable part of a pose by a neutral one, on every call, though the report is
// printed once. The NaN tests are needed beside the range tests, because a NaN compares false with
// both limits and would pass them. Scale is judged by its size alone: -1 stays, 0 becomes 1.
void sanitize(eSRP& s)
{
    ePoint3& p = s.position;
    eQuat& q = s.rotation;
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
    {
        warnOnce(W_POS_NAN, "WARNING: rtc: pos.nan\n");
        p = ePoint3(0.0f);
    }
    if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w))
    {
        warnOnce(W_ROT_NAN, "WARNING: rtc: rot.nan\n");
        q = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (std::isnan(s.scale))
    {
        warnOnce(W_SCL_NAN, "WARNING: rtc: scl.nan\n");
        s.scale = 1.0f;
    }
    if (p.length() > 200000.0f)
    {
        warnOnce(W_POS_RANGE, "WARNING: rtc: pos.range\n");
        p = ePoint3(0.0f);
    }
    // Lengths from 0.9 to 1.1 pass as they are, without being normalised. Four zeros have length 0
    // and become the identity.
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < 0.9f || len > 1.1f)
    {
        warnOnce(W_ROT_RANGE, "WARNING: rtc: rot.range\n");
        q = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const float m = std::fabs(s.scale);
    if (m < 0.0001f || m > 1000.0f)
    {
        warnOnce(W_SCL_RANGE, "WARNING: rtc: scl.range\n");
        s.scale = 1.0f;
    }
}

// "concat2": the camera element's name and ".Target" within 1,024 bytes.
eString concat2(const char* a, const char* b)
{
    // The 1 stands for the closing zero, so the joined text may have at most 1,023 characters.
    if (std::strlen(a) + std::strlen(b) + 1 > 1024)
        errorf("concat2: Buffer overrun. '%s'+'%s'", a, b);
    return eString(a) + b;
}

void sendTo(eObject* from, eObject* to, const char* name)
{
    if (from && to)
        from->sendv(to, name);
}

// The kinds the controller set-up counts found and missing nodes under.
enum
{
    KIND_XFORM,
    KIND_GROUP,
    KIND_MESH,
    KIND_SPLINE,
    KIND_OTHER,
    KIND_COUNT
};
// The first match wins, so a node that is a transform is counted as one whatever else it is.
// takeOver() relies on this for its cast.
int kindOf(eNode* n)
{
    if (n->instanceOf(&eTransform::_TypeInfo))
        return KIND_XFORM;
    if (n->instanceOf(&eGroup::_TypeInfo))
        return KIND_GROUP;
    if (n->instanceOf(&eTriMesh::_TypeInfo))
        return KIND_MESH;
    if (n->instanceOf(&eBezierSplineNode::_TypeInfo))
        return KIND_SPLINE;
    return KIND_OTHER;
}
} // namespace

// ---------------------------------------------------------------------------
// Controllers

eRtcSRPCtrl::eRtcSRPCtrl() : element(nullptr), player(nullptr), last(eCtorIDENTITY) {}

// The node's former controller is held in oldCtrl, from where giveBack() returns it to the node.
eRtcSRPCtrl::eRtcSRPCtrl(const eRtchElementDesc* e, eRtcFile* p, eCtrl<eSRP>* previous)
    : oldCtrl(previous), element(e), player(p), last(eCtorIDENTITY)
{
}

eRtcSRPCtrl::~eRtcSRPCtrl() = default;

// The animation clock passed in is ignored; the player's own clock decides. Once
// forgetControllers() has cleared player, the last sampled pose is returned for as long as a node
// keeps this controller. Without an element, as when the header has no camera, the identity stays.
eSRP eRtcSRPCtrl::getValue(eAnimate*)
{
    if (player && element)
        last = player->getAnimatedSRP(element);
    return last;
}

eRtcVisCtrl::eRtcVisCtrl() : element(nullptr), player(nullptr), last(1.0f) {}

eRtcVisCtrl::eRtcVisCtrl(const eRtchElementDesc* e, eRtcFile* p, eCtrl<float>* previous)
    : oldCtrl(previous), element(e), player(p), last(1.0f)
{
}

eRtcVisCtrl::~eRtcVisCtrl() = default;

// Follows the same rules as the pose controller, for a single number that starts at 1.
float eRtcVisCtrl::getValue(eAnimate*)
{
    if (player && element)
        last = player->getAnimatedVis(element);
    return last;
}

// ---------------------------------------------------------------------------
// The gadget

eRtcFile::eRtcFile()
    : rtcName("<unspecified prop.rtcName>"), playing(false), starting(false), ending(false), streamClosed(true),
      contentBound(false), levelEnding(false), time(0.0f), prevTime(0.0f), frameA(0), frameB(0), fraction(0.0f),
      headerLoaded(false), frameSize(0), ring(nullptr), framesReceived(0), blocksReceived(0),
      cameraElement(nullptr), targetElement(nullptr), musicToResume(-1)
{
}

eRtcFile::~eRtcFile()
{
    // A gadget destroyed while its cut-scene plays (a level torn down
    // without its end) must not leave the driver calling into it.
    if (theMusicDriver.consumer == this)
        theMusicDriver.stop();
    // Cleared only when this gadget is the one playing, so another gadget's claim on the system
    // stands.
    if (playing && _AlreadyPlayedRtcName == rtcName)
        _AlreadyPlayedRtcName = eString();
    // Nodes can outlive the gadget and still hold its controllers, whose player pointer must not
    // go on pointing here.
    forgetControllers();
}

int eRtcFile::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("rtcName", E_OFFSETOF(eRtcFile, rtcName), "<unspecified prop.rtcName>");
            enumMethod<&eRtcFile::play>(e, "play", &_TypeInfo);
            enumMethod<&eRtcFile::stop>(e, "stop", &_TypeInfo);
            enumMethod<&eRtcFile::isPlaying>(e, "isPlaying", &_TypeInfo);
            enumMethod<&eRtcFile::isEnding>(e, "isEnding", &_TypeInfo);
            enumMethod<&eRtcFile::isStarting>(e, "isStarting", &_TypeInfo);
            enumMethod<&eRtcFile::getRemainingTime>(e, "getRemainingTime", &_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    // Messages other than "enum" go straight to eObject::handler, past the handler of Gadget.
    return eObject::handler(self, msg);
}

void eRtcFile::begin(Actor* actor, State* state)
{
    Gadget::begin(actor, state);
    header.load(rtcName);
    headerLoaded = true;
    // Taken once from the loaded header: play() sizes the ring with it, and each frame copied into
    // the ring has this length.
    frameSize = hdr().frameSize();
    dataPath = getRtcDataPath(rtcName);
    // Makes the next restart() look for the actors afresh.
    contentBound = false;
    levelEnding = false;
    ending = false;

    const eString camName = eString("RTC_Camera:") + rtcName;
    camera = new eCamera;
    camera->setName(camName);
    camera->attachCtrl(new ePathCamCtrl(camera.get()));
    camera->setLookAtHero(false);
    camera->setRange(4.0f, 600.0f);
    camera->setConstrainFovX();
    cameraTarget = new eTransform;
    cameraTarget->setName(camName + ".Target");
    camera->setTarget(cameraTarget.get());
    eScene* scene = eApplication::_Current ? eApplication::_Current->getScene() : nullptr;
    if (scene)
    {
        scene->attachChild(camera.get(), -1);
        scene->attachChild(cameraTarget.get(), -1);
    }
    if (eApplication::_Current)
    {
        eApplication::_Current->addPreRestartCallback(this);
        eApplication::_Current->addPreUpdateCallback(this);
    }
    const eString data = eString("?externalFile: ") + getRtcDataPath(rtcName);
    eFS::notifyFileOpen(data.c_str(), true);
}

// The order matters. levelEnding makes stop() leave the actors' nodes alone, and musicToResume
// goes to -1 first so that stop() does not ask for the earlier track. Only when stop() has cut the
// controllers off may the header be emptied, since they point at its elements.
void eRtcFile::end(Actor* actor, State* state)
{
    levelEnding = true;
    musicToResume = -1;
    stop();
    header = eRtcHeaderFile();
    headerLoaded = false;
    cameraElement = targetElement = nullptr;
    // The level's actors go with the level.
    for (Bound& b : bound)
        b.node = nullptr;
    contentBound = false;
    if (eApplication::_Current)
    {
        eApplication::_Current->removePreRestartCallback(this);
        eApplication::_Current->removePreUpdateCallback(this);
    }
    Gadget::end(actor, state);
}

// Binds the actors on the first restart after begin(); on later ones contentBound is already set
// and the call returns at once.
void eRtcFile::restart()
{
    checkOnceContent();
}

// With -1 stored, stop() does not ask the driver for the track that ran before the cut-scene.
void eRtcFile::preRestart()
{
    musicToResume = -1;
    stop();
}

// Case-sensitive, and the first of several equal names wins. Null is an ordinary result: the node
// is not animated. takeOver() and giveBack() have to search in the same way, or they would not
// touch the same nodes.
const eRtchElementDesc* eRtcFile::findElementByName(const eRtchElementDesc* elements, unsigned long count,
                                                    const char* name) const
{
    for (unsigned long i = 0; i < count; ++i)
        if (std::strcmp(str(elements[i].name), name) == 0)
            return &elements[i];
    return nullptr;
}

// Takes the first match in header order. "Camera" matches "Camera01" but "Camera01.Target" as
// well, so the camera has to stand before its target in the header.
const eRtchElementDesc* eRtcFile::findElementByPrefix(const eRtchElementDesc* elements, unsigned long count,
                                                      const char* prefix) const
{
    const size_t n = std::strlen(prefix);
    for (unsigned long i = 0; i < count; ++i)
        if (std::strncmp(str(elements[i].name), prefix, n) == 0)
            return &elements[i];
    return nullptr;
}

// Turns the header's actor names into scene nodes, bound[i] belonging to header.actors[i]. An
// empty name gets no node, "RTC_" (in either case) stands for the camera and its target, and other
// names are prefixes, looked for among the customisation actors first and the extra cut-scene
// actors second. An actor that is not found keeps a null node, which play() passes over.
void eRtcFile::checkOnceContent()
{
    if (contentBound || !headerLoaded)
        return;
    // Set whatever the search finds, so a missing actor is not reported again at every restart.
    contentBound = true;
    const bool debug = debugRtc();
    cameraElement = targetElement = nullptr;
    for (unsigned i = 0; i < header.actors.size(); ++i)
    {
        const eRtchActorDesc& a = header.actors[i];
        const char* name = str(a.name);
        const eRtchElementDesc* elements = header.elements.data() + a.firstElement;
        bound[i].node = nullptr;
        if (debug)
        {
            if (i == 0)
                dprintf("INFO: %30s:    %-4s - ", rtcName.c_str(), name);
            else
                dprintf("      %30s     %-4s - ", "", name);
        }
        if (!*name)
        {
            if (debug)
                dprintf("<default>");
        }
        else if (strcasecmp(name, "RTC_") == 0)
        {
            cameraElement = findElementByPrefix(elements, a.numElements, "Camera");
            if (cameraElement)
            {
                // Camera and target are tied by name: "Camera01" needs an element
                // "Camera01.Target" under the same actor.
                const eString target = concat2(str(cameraElement->name), ".Target");
                targetElement = findElementByName(elements, a.numElements, target.c_str());
                if (!targetElement)
                    error("%s: Target '%s' not found.", getRtcHeaderPath(rtcName).c_str(), target.c_str());
                if (debug)
                    dprintf("%s", str(cameraElement->name));
            }
            else if (debug)
                dprintf("<'RTC_Camera*' not found>.");
        }
        else
        {
            const eString prefix(name);
            if (const eCustomizationActor* r = theCustomisationManager.getRegisteredActorByPrefix(prefix))
            {
                // A customisation actor can be known and yet have no node in the level. That is
                // reported, and the extra actors are not tried for its prefix.
                if (r->registeredActor)
                {
                    bound[i].node = r->registeredActor.get();
                    if (debug)
                        dprintf("%s", r->registeredActor->getFullName().c_str());
                }
                else
                {
                    cerror("%s: Actor '%s' [%s] not placed inside the level.", rtcName.c_str(), r->name.c_str(),
                           r->prefix.c_str());
                    if (debug)
                        dprintf("<actor not placed inside level>");
                }
            }
            else if (Actor* extra = theCustomisationManager.getRegisteredExtraRtcActorByPrefix(prefix))
            {
                bound[i].node = extra;
                if (debug)
                    dprintf("'%s' extra rtc actor", extra->getFullName().c_str());
            }
            else
            {
                cerror("%s: Rtc Extra Actor with prefix '%s' not found / Customization Actor with prefix '%s' not "
                       "defined in any customization bank.",
                       rtcName.c_str(), name, name);
                if (debug)
                    dprintf("<customization actor / extra rtc object not found>\n");
            }
        }
        if (debug)
            dprintf("\n");
    }
    if (!cameraElement)
        error("%s: Camera 'RTC_Camera*' not found.", getRtcHeaderPath(rtcName).c_str());
}

void eRtcFile::play()
{
    // Playing again during a run first undoes that run but leaves musicToResume alone: it still
    // names the track from before the first play(), while the driver has since been given the
    // cut-scene.
    if (playing)
        stopAndKeepMusic();
    else
        musicToResume = theMusicDriver.current;

    dcolorGreen();
    dprintf("INFO: eRtcFile::play(): %s\n", rtcName.c_str());
    dcolorNormal();
    // stopPlaying() empties the name, so repeating this gadget's own cut-scene passes; a name
    // still set here was claimed by another gadget.
    if (!_AlreadyPlayedRtcName.isEmpty())
        error("Can't play rtc '%s',\nbecause system is already\nplaying rtc '%s'.", rtcName.c_str(),
              _AlreadyPlayedRtcName.c_str());
    if (!headerLoaded)
        error("%s: played before its gadget began.", rtcName.c_str());
    // The actors are bound at the first scene restart. An actor that a level
    // script registers later (its script runs after that restart) is looked
    // for again when the cut-scene plays.
    for (unsigned i = 0; i < header.actors.size() && contentBound; ++i)
    {
        const char* name = str(header.actors[i].name);
        if (*name && strcasecmp(name, "RTC_") != 0 && !bound[i].node)
            contentBound = false;
    }
    checkOnceContent();
    _AlreadyPlayedRtcName = rtcName;

    // starting lasts until the first sub-packet comes. Until then preUpdate() does not move the
    // clock.
    playing = starting = true;
    ending = false;
    streamClosed = false;
    time = prevTime = 0.0f;
    blocksReceived = 0;
    frameA = frameB = 0;
    fraction = 0.0f;

    // stopPlaying() unlocks under the same name, so rtcName must not change during a run.
    tempArea_topLock(rtcName.c_str());
    // With frames of 600 bytes, for example, the 128 slots take 76,800 bytes, reported below as
    // 75.00 kB.
    const unsigned long bytes = static_cast<unsigned long>(RTC_MAX_SUBPACKET_FRAMES) * frameSize;
    ring = static_cast<unsigned char*>(tempArea_topAlloc(bytes));
    std::memset(ring, 0, bytes);
    framesReceived = 0;
    dprintf("INFO: %.2f kB topAlloc'ed tempArea memory used.\n", double(bytes) / 1024.0);

    // The single-number channels have a special use here: the camera element's value drives the
    // horizontal field of view, the target element's value the roll. No former controllers are
    // passed on, because stopPlaying() sets these four to null.
    camera->setFovXCtrl(track(new eRtcVisCtrl(cameraElement, this, nullptr)));
    camera->setRollCtrl(track(new eRtcVisCtrl(targetElement, this, nullptr)));
    camera->setSRPCtrl(track(new eRtcSRPCtrl(cameraElement, this, nullptr)));
    cameraTarget->setSRPCtrl(track(new eRtcSRPCtrl(targetElement, this, nullptr)));

    const uint64_t timer = timerStart();
    int found[KIND_COUNT] = {}, missing[KIND_COUNT] = {};
    for (unsigned i = 0; i < header.actors.size(); ++i)
        if (bound[i].node)
            takeOver(int(i), found, missing);
    const float seconds = timerStop(timer);
    if (debugRtc())
    {
        dprintf("INFO: %.2f ms for controller setup\n", double(seconds) * 1000.0);
        dprintf("INFO: Missing elements: ");
        dprintf("%i/%i xforms, ", missing[KIND_XFORM], missing[KIND_XFORM] + found[KIND_XFORM]);
        dprintf("%i/%i groups, ", missing[KIND_GROUP], missing[KIND_GROUP] + found[KIND_GROUP]);
        dprintf("%i/%i meshes, ", missing[KIND_MESH], missing[KIND_MESH] + found[KIND_MESH]);
        dprintf("%i/%i splines, ", missing[KIND_SPLINE], missing[KIND_SPLINE] + found[KIND_SPLINE]);
        dprintf("%i/%i others.\n", missing[KIND_OTHER], missing[KIND_OTHER] + found[KIND_OTHER]);
    }

    sendTo(this, camera.get(), "cut_to_camera");
    setMaxDebugAnimSpeed(4.0f);
    // Comes after the ring, the counters and playing are set, because consumeAnimSubpacket() drops
    // whatever arrives without them.
    theMusicDriver.playRtc(dataPath, this);
    if (hdr().numFrames == 0)
    {
        // No sub-packet will carry a frame: waiting for one would never end.
        starting = false;
        updateTimeChange();
    }
}

// Saves in bound[index] what giveBack() needs, puts the node into a neutral, visible state, and
// gives a controller to each transform below it whose name matches an element; other matching
// nodes get a visibility controller only. Saving has to come before the first change.
void eRtcFile::takeOver(int index, int* found, int* missing)
{
    const eRtchActorDesc& a = header.actors[index];
    const eRtchElementDesc* elements = header.elements.data() + a.firstElement;
    Bound& b = bound[index];
    eNode* node = b.node.get();
    // Sent before anything is saved, so a change that the actor's script makes at once becomes
    // part of the saved state.
    sendTo(this, node, "rtcStarted");

    eArray<eNode*> subtree;
    // Every name starts with the empty string, so this gathers the whole subtree.
    collectNodesByNameStartsWith(subtree, node, eString(""), nullptr);

    // Only what the node's class has is saved and changed: an extra
    // cut-scene object may be any scene node.
    eTransform* t = node->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(node) : nullptr;
    ePivot* pivot = node->instanceOf(&ePivot::_TypeInfo) ? static_cast<ePivot*>(node) : nullptr;
    Actor* actor = node->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(node) : nullptr;
    b.localSRP = t ? t->localSRP : eSRP(eCtorIDENTITY);
    b.relativeCtrl = pivot && (pivot->flags & ePivot::RELATIVE_CTRL);
    b.deltaMode = pivot && (pivot->flags & ePivot::DELTA_MODE);
    // Actors keep a degradation distance of their own.
    b.degradationDist = actor ? actor->getDegradationDist() : pivot ? pivot->degradationDist : 0.0f;
    b.alpha = node->getAlpha();
    b.enabled = node->isEnabled();
    if (t)
    {
        t->localSRP = eSRP(eCtorIDENTITY);
        t->dirtySphBound();
    }
    if (pivot)
    {
        pivot->flags |= ePivot::RELATIVE_CTRL;
        pivot->flags &= ~ePivot::DELTA_MODE;
    }
    if (actor)
        actor->setNoDegradation();
    node->setAlpha(1.0f);
    node->setEnable(true);

    // The actor's own node is driven by the element "$mh" and not by one with the node's name.
    // Without such an element the identity pose set above remains.
    if (t)
        if (const eRtchElementDesc* root = findElementByName(elements, a.numElements, "$mh"))
            attachRtcSRPCtrl(t, root);

    for (int k = 1; k < subtree.count; ++k)
    {
        eNode* n = subtree[k];
        const int kind = kindOf(n);
        const eRtchElementDesc* e = findElementByName(elements, a.numElements, n->getName().c_str());
        eTransform* nt = kind == KIND_XFORM ? static_cast<eTransform*>(n) : nullptr;
        if (e)
        {
            ++found[kind];
            if (nt)
                attachRtcSRPCtrl(nt, e);
            // The former controller travels inside the new one. constValue serves as alpha at
            // once, so a node whose constant is 0 starts out hidden.
            n->setVisCtrl(track(new eRtcVisCtrl(e, this, n->getVisCtrl())));
            n->setAlpha(e->constValue);
        }
        else
        {
            ++missing[kind];
            // A node without an element is not animated itself, but the poses above it have just
            // changed, so its world pose is worked out again.
            if (nt)
                refreshTransformWorldSRP(nt);
        }
    }
}

// Takes the controllers off again and restores what takeOver() saved for the actor's own node. A
// controller is replaced only if it is still of the cut-scene's type; one that other code has set
// meanwhile stays. This has to run before forgetControllers(), whose list keeps the controllers,
// and the former ones inside them, alive during the exchange.
void eRtcFile::giveBack(int index)
{
    const eRtchActorDesc& a = header.actors[index];
    const eRtchElementDesc* elements = header.elements.data() + a.firstElement;
    Bound& b = bound[index];
    eNode* node = b.node.get();
    eArray<eNode*> subtree;
    collectNodesByNameStartsWith(subtree, node, eString(""), nullptr);
    for (int k = 1; k < subtree.count; ++k)
    {
        eNode* n = subtree[k];
        if (!findElementByName(elements, a.numElements, n->getName().c_str()))
            continue;
        if (n->instanceOf(&eTransform::_TypeInfo))
        {
            eTransform* nt = static_cast<eTransform*>(n);
            eCtrl<eSRP>* c = nt->getSRPCtrl();
            if (c && c->instanceOf(&eRtcSRPCtrl::_TypeInfo))
                nt->setSRPCtrl(static_cast<eRtcSRPCtrl*>(c)->getOldCtrl().get());
        }
        eCtrl<float>* v = n->getVisCtrl();
        if (v && v->instanceOf(&eRtcVisCtrl::_TypeInfo))
            n->setVisCtrl(static_cast<eRtcVisCtrl*>(v)->getOldCtrl().get());
    }
    if (node->instanceOf(&eTransform::_TypeInfo))
    {
        eTransform* t = static_cast<eTransform*>(node);
        eCtrl<eSRP>* c = t->getSRPCtrl();
        if (c && c->instanceOf(&eRtcSRPCtrl::_TypeInfo))
            t->setSRPCtrl(static_cast<eRtcSRPCtrl*>(c)->getOldCtrl().get());
        t->localSRP = b.localSRP;
        t->dirtySphBound();
    }
    if (node->instanceOf(&ePivot::_TypeInfo))
    {
        ePivot* pivot = static_cast<ePivot*>(node);
        // Puts back the two saved bits only; the other flags keep whatever they became during the
        // cut-scene.
        pivot->flags = (pivot->flags & ~(ePivot::RELATIVE_CTRL | ePivot::DELTA_MODE)) |
                       (b.relativeCtrl ? ePivot::RELATIVE_CTRL : 0u) | (b.deltaMode ? ePivot::DELTA_MODE : 0u);
        if (node->instanceOf(&Actor::_TypeInfo))
            static_cast<Actor*>(node)->setDegradationDist(b.degradationDist);
        else
            pivot->degradationDist = b.degradationDist;
    }
    node->setAlpha(b.alpha);
    node->setEnable(b.enabled);
    // Sent last, so a script that reacts to it finds the actor's pose, alpha and enabled state
    // restored.
    sendTo(this, node, "rtcEnded");
}

// The present controller is read before the new one takes its place. Setting the constant pose as
// well gives the node a valid position before the controller is first asked.
void eRtcFile::attachRtcSRPCtrl(eTransform* t, const eRtchElementDesc* e)
{
    t->setSRPCtrl(track(new eRtcSRPCtrl(e, this, t->getSRPCtrl())));
    t->localSRP = eSRP(quatOf(e->constRot), ePoint3(e->constPos[0], e->constPos[1], e->constPos[2]), e->constScale);
    t->dirtySphBound();
    refreshTransformWorldSRP(t);
}

// Uses the parent's world pose as it stands, so a parent has to be brought up to date before its
// children. Without a parent transform the local pose is the world pose.
void eRtcFile::refreshTransformWorldSRP(eTransform* t)
{
    eTransform* parent = t->getParentTransform();
    t->worldSRP = parent ? t->localSRP + parent->worldSRP : t->localSRP;
}

void eRtcFile::stop()
{
    stopPlaying(true);
}

void eRtcFile::stopAndKeepMusic()
{
    stopPlaying(false);
}

// Does nothing unless playing, so end(), preRestart() and scripts may call it at any time. The
// order matters: nodes get their former controllers back while the list still holds ours, and the
// driver stops before the ring's memory is unlocked.
void eRtcFile::stopPlaying(bool resumeMusic)
{
    if (!playing)
        return;
    dcolorDRed();
    dprintf("INFO: eRtcFile::stop(): %s\n", rtcName.c_str());
    dcolorNormal();

    camera->setFovXCtrl(nullptr);
    camera->setRollCtrl(nullptr);
    camera->setSRPCtrl(nullptr);
    cameraTarget->setSRPCtrl(nullptr);

    if (!levelEnding)
    {
        for (unsigned i = 0; i < header.actors.size(); ++i)
            if (bound[i].node)
                giveBack(int(i));
        sendTo(this, camera.get(), "cut_to_game_camera");
    }

    _AlreadyPlayedRtcName = eString();
    playing = starting = false;
    theMusicDriver.stop();
    tempArea_topUnlock(rtcName.c_str());
    // Controllers left on the nodes of an ending level keep their last value:
    // the ring they sampled is gone.
    forgetControllers();
    ring = nullptr;
    setDefaultMaxDebugAnimSpeed();
    if (resumeMusic)
    {
        // Has to follow theMusicDriver.stop() above, which would otherwise end the resumed track
        // as well.
        theMusicDriver.play(musicToResume);
        musicToResume = -1;
    }
    // Stays true after the stop, until the next play() or begin() clears it.
    ending = true;
    streamClosed = true;
}

// Emptying the list is not enough, as nodes may keep their controllers: with a null player they
// return their last value instead of calling a gadget that has stopped or gone. Whatever is not a
// pose controller is cast to eRtcVisCtrl, so track() may be given no other types than these two.
void eRtcFile::forgetControllers()
{
    for (int i = 0; i < controllers.count; ++i)
    {
        eCtrlBase* c = controllers[i].get();
        if (c->instanceOf(&eRtcSRPCtrl::_TypeInfo))
            static_cast<eRtcSRPCtrl*>(c)->player = nullptr;
        else
            static_cast<eRtcVisCtrl*>(c)->player = nullptr;
    }
    controllers.empty();
}

void eRtcFile::preUpdate()
{
    if (!playing || starting)
        return;
    eScene* scene = eApplication::_Current ? eApplication::_Current->getScene() : nullptr;
    // The step is counted in animation frames, since updateTimeChange() compares time with frame
    // numbers. Without a scene the clock stands still.
    time += scene ? scene->anim.getDelta() : 0.0f;
    updateTimeChange();
    // The game camera follows the cut-scene camera from the cut on; a plain
    // observer (a level without a hero) takes a camera's view only when cut
    // to, so it is given the moving camera's view every step.
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (o && !o->instanceOf(&eGameCamera::_TypeInfo))
        sendTo(this, camera.get(), "cut_to_camera");
}

// Walks a frame in its stored order: three floats a position, four 16-bit numbers a rotation, then
// one float for each scale and value. With 10 positions, 20 rotations, 1 scale and 2 values that
// is 120 + 160 + 12 = 292 bytes. On a little-endian machine the bytes stay as they are.
void eRtcFile::reverseEndianInAnimFrame(unsigned char* frame)
{
    const eRtchHeader& h = hdr();
    unsigned char* p = frame;
    auto word32 = [&p] {
        const uint32_t v = getLE32(p);
        std::memcpy(p, &v, 4);
        p += 4;
    };
    auto word16 = [&p] {
        const uint16_t v = getLE16(p);
        std::memcpy(p, &v, 2);
        p += 2;
    };
    for (unsigned i = 0; i < h.numPositions; ++i)
        for (int k = 0; k < 3; ++k)
            word32();
    for (unsigned i = 0; i < h.numRotations; ++i)
        for (int k = 0; k < 4; ++k)
            word16();
    for (unsigned i = 0; i < unsigned(h.numScales) + h.numValues; ++i)
        word32();
}

void eRtcFile::consumeAnimSubpacket(void* subpacket)
{
    if (!playing || !ring)
        return;
    // A stream that started over is ignored from then on.
    if (streamClosed)
        return;
    const unsigned char* p = static_cast<const unsigned char*>(subpacket);
    eRtcdAnimSubpacketHeader sh;
    // framesReceived tells the reader which frame is due next, so it must count every frame stored
    // and no other.
    if (readRtcSubpacket(dataPath.c_str(), hdr(), p, framesReceived, sh) == eRtcSubpacketState::LOOPED)
    {
        streamClosed = true;
        return;
    }
    for (uint32_t i = 0; i < sh.numFrames; ++i)
    {
        // Only the slot wraps, not the count: frame 130 goes to slot 2, over frame 2.
        unsigned char* slot = ring + size_t(framesReceived % RTC_MAX_SUBPACKET_FRAMES) * frameSize;
        std::memcpy(slot, p + RTC_SUBPACKET_HEADER_BYTES + size_t(i) * frameSize, frameSize);
        // Done on the ring's copy and once for each frame: on a big-endian machine a second pass
        // would swap the bytes back.
        reverseEndianInAnimFrame(slot);
        ++framesReceived;
    }
    ++blocksReceived;
    // The first sub-packet chooses the frames to show right away, so that nothing samples in
    // between with starting off and no choice made.
    if (starting)
    {
        starting = false;
        updateTimeChange();
    }
}

// Turns the clock into two ring slots and a blend factor. The clock is corrected first, then the
// frames are chosen, and the camera cut is tested last, on the chosen frames.
void eRtcFile::updateTimeChange()
{
    const uint32_t numFrames = hdr().numFrames;
    if (numFrames == 0)
    {
        // Nothing to show: the cut-scene ends at once on its constant poses.
        ending = true;
        time = prevTime = 0.0f;
        frameA = frameB = 0;
        fraction = 0.0f;
        return;
    }
    // Serves the messages only. A block lasts 30 * 16,384 / 128,000 = 3.84 frames, so 100 blocks
    // make 384.
    const float sndTime = float(blocksReceived) * kFramesPerBlock;
    // The clock needs the frame after the present one. Once the stream has
    // brought the last frame nothing more is to come, and the clock runs on
    // to the end over the last frame, held: that is no want of data.
    if (framesReceived < numFrames && time + 1.0f >= float(framesReceived))
    {
        dcolorYellow();
        dprintf("WARNING: RTC playback: sound stream faster than animation - no data to playback: _time=%.2f, "
                "_nextAnimFrameIdx=%i, sndTime=%.2f, dist=%.2f\n",
                double(time), int(framesReceived), double(sndTime), double(std::fabs(time - sndTime)));
        dcolorNormal();
    }
    // With 200 frames received the ring holds 72 to 199, so a clock at 60 is moved on to 75. The
    // first test keeps the unsigned subtraction from wrapping.
    if (framesReceived > kMaxLag && time < float(framesReceived - kMaxLag))
    {
        // The text is kept in its original code page.
        dcolorRed();
        dprintf("WARNING: RTC playback: animacja jest z ty\xb3u za d\x9fwi\xeakiem: _time=%.2f, _nextAnimFrameIdx=%i, "
                "sndTime=%.2f, dist=%.2f\n",
                double(time), int(framesReceived), double(sndTime), double(std::fabs(time - sndTime)));
        dcolorNormal();
        time = float(framesReceived - kMaxLag);
    }
    prevTime = time;
    uint32_t a, b;
    // Only ending is raised: the cut-scene keeps playing on its last frame until stop() is called.
    // With 300 frames the clock is held at 300 and both slots show frame 299.
    if (time >= float(numFrames))
    {
        ending = true;
        time = float(numFrames);
        a = b = numFrames - 1;
        fraction = 1.0f;
    }
    else
    {
        a = uint32_t(std::floor(time));
        // Past the last frame there is none to blend towards: the ring slot
        // would hold a stale or empty frame. So too past the newest frame
        // while the stream is late: the newest one holds until the next
        // comes.
        b = std::min(a + 1, numFrames - 1);
        // The test is needed because framesReceived - 1 would wrap at 0. With 10 frames received
        // and a clock of 12.4, both a and b become 9 and the picture holds.
        if (framesReceived > 0)
        {
            a = std::min(a, framesReceived - 1);
            b = std::min(b, framesReceived - 1);
        }
        fraction = time - std::floor(time);
    }
    frameA = a % RTC_MAX_SUBPACKET_FRAMES;
    frameB = b % RTC_MAX_SUBPACKET_FRAMES;
    // Blending across a camera cut would show a view from somewhere between two shots. The
    // controllers share this fraction, so everything snaps together: 0.3 shows the first frame,
    // 0.7 the second. The slots must be set before this, as the test samples them.
    if (isCameraRapidChange())
        fraction = fraction < 0.5f ? 0.0f : 1.0f;
}

// ---------------------------------------------------------------------------
// Sampling

eSRP eRtcFile::sample(const eRtchElementDesc* e, float f) const
{
    // Before the first frame, and in a cut-scene without frames, every
    // element shows its constant pose.
    const bool constant = starting || !ring || hdr().numFrames == 0;
    // The null pointers are never read, because each channel below tests constant first.
    const unsigned char* fa = constant ? nullptr : frameAt(frameA);
    const unsigned char* fb = constant ? nullptr : frameAt(frameB);
    eSRP s;
    if (constant || e->posOffset == RTC_CONSTANT_CHANNEL)
        s.position = ePoint3(e->constPos[0], e->constPos[1], e->constPos[2]);
    else
    {
        const unsigned char* pa = fa + e->posOffset;
        const unsigned char* pb = fb + e->posOffset;
        float va[3], vb[3];
        for (int k = 0; k < 3; ++k)
        {
            va[k] = nativeFloat(pa + 4 * k);
            vb[k] = nativeFloat(pb + 4 * k);
        }
        // A straight blend: 2 and 6 at f = 0.25 give 3.
        s.position = ePoint3(va[0] + f * (vb[0] - va[0]), va[1] + f * (vb[1] - va[1]), va[2] + f * (vb[2] - va[2]));
    }
    if (constant || e->rotOffset == RTC_CONSTANT_CHANNEL)
        s.rotation = quatOf(e->constRot);
    else
        s.rotation.slerp(nativeQuat(fa + e->rotOffset), nativeQuat(fb + e->rotOffset), f);
    if (constant || e->scaleOffset == RTC_CONSTANT_CHANNEL)
        s.scale = e->constScale;
    else
    {
        const float va = nativeFloat(fa + e->scaleOffset), vb = nativeFloat(fb + e->scaleOffset);
        s.scale = va + f * (vb - va);
    }
    // Checked after blending, so a bad number is caught whether it came from either frame or from
    // the constants.
    sanitize(s);
    return s;
}

eSRP eRtcFile::getAnimatedSRP(const eRtchElementDesc* e) const
{
    return sample(e, fraction);
}

// Tests the same conditions as sample(), since without a received frame the slots hold nothing to
// blend.
float eRtcFile::getAnimatedVis(const eRtchElementDesc* e) const
{
    if (e->valueOffset == RTC_CONSTANT_CHANNEL || starting || !ring || hdr().numFrames == 0)
        return e->constValue;
    const float va = nativeFloat(frameAt(frameA) + e->valueOffset);
    const float vb = nativeFloat(frameAt(frameB) + e->valueOffset);
    return va + fraction * (vb - va);
}

bool eRtcFile::isRapidChange(const eSRP& p, const eSRP& q)
{
    return isRapidSRPChange(p, q);
}

// Samples at 0 and 1 to compare the two chosen frames themselves, whatever fraction is now. A jump
// of the target alone counts too, as it turns the view. Unless both elements exist, nothing is
// taken for a cut.
bool eRtcFile::isCameraRapidChange()
{
    if (!cameraElement || !targetElement)
        return false;
    return isRapidChange(sample(cameraElement, 0.0f), sample(cameraElement, 1.0f)) ||
           isRapidChange(sample(targetElement, 0.0f), sample(targetElement, 1.0f));
}

void eRtcFile::drawBar(eDrawContext*, float x, float y, float height)
{
    glBegin(GFX_LINES);
    glVertex2f(x, y);
    glVertex2f(x, y + height);
    glEnd();
}

// Draws a time line with 50 units to the second that slides past a fixed point: the present time
// always falls in the middle of the screen. Bars on one side show the oldest frame in the ring
// (red), the newest (blue) and the clock (green); those on the other side show the two positions
// the music driver reports.
void eRtcFile::debugDraw(eDrawContext* dc)
{
    const float t = time / 30.0f;
    const float total = float(hdr().numFrames) / 30.0f;
    const float received = float(framesReceived) / 30.0f;
    // With 200 frames received and 128 kept, the oldest is frame 72, at 2.4 seconds. The test
    // keeps the unsigned subtraction from wrapping.
    const float oldest =
        float(framesReceived > RTC_MAX_SUBPACKET_FRAMES ? framesReceived - RTC_MAX_SUBPACKET_FRAMES : 0) / 30.0f;
    const float width = ORTHO_W, height = ORTHO_H;
    // At 4 seconds the line starts 200 units left of the middle.
    const float x0 = width / 2.0f - 50.0f * t;
    const float y = 4.0f * height / 5.0f;

    dc->setSimpleMaterial(0);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glBegin(GFX_QUADS);
    glVertex2f(0.0f, y - 40.0f);
    glVertex2f(width, y - 40.0f);
    glVertex2f(width, y + 40.0f);
    glVertex2f(0.0f, y + 40.0f);
    glEnd();

    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GFX_LINES);
    glVertex2f(x0, y);
    glVertex2f(x0 + 50.0f * total, y);
    glEnd();
    for (uint32_t k = 0; float(k) <= total; ++k)
    {
        const float tick = k % 10 == 0 ? 10.0f : k % 5 == 0 ? 6.0f : 3.0f;
        const float x = x0 + 50.0f * float(k);
        glBegin(GFX_LINES);
        glVertex2f(x, y - tick);
        glVertex2f(x, y + tick);
        glEnd();
    }
    glColor3f(1.0f, 0.0f, 0.0f);
    drawBar(dc, x0 + 50.0f * oldest, y - 20.0f, 20.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    drawBar(dc, x0 + 50.0f * received, y - 20.0f, 20.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    drawBar(dc, x0 + 50.0f * t, y - 20.0f, 20.0f);

    const std::pair<float, float> out = theMusicDriver.getOutputBackAndFront();
    glColor3f(0.0f, 1.0f, 0.0f);
    // Both positions are drawn as seconds, on the same scale as the bars above.
    drawBar(dc, x0 + 50.0f * out.first, y, 20.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    drawBar(dc, x0 + 50.0f * out.second, y, 20.0f);
}
