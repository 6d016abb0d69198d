/*
 * Moves a camera's eye along a spline so that its distance to a look-at target stays at the master
 * camera's optimal distance. reset2 picks the first path parameter by sampling the whole spline.
 * After that eval calls findNextOptimal, which walks a limited way in both directions and refines
 * the better one by bisection, and updateEyeOnPath turns the parameter into an eye position. The
 * methods share actPathPos: it is the current place, but the searches also use it as one end of
 * their bracket and overwrite it while they run. Without a path or a target, eval shows the master
 * from its own place.
 */
#include "game/camera/PathCamCtrl.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/app/Application.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/Camera.h"
#include "engine/scene/Spline.h"

#include <algorithm>
#include <cmath>
#include <vector>

E_TYPE_IMPL(ePathCamCtrl, eCameraCtrl, 0x12455671, TYPE_CLASS, &ePathCamCtrl::handler, nullptr, 0)

int ePathCamCtrl::handler(eObject* self, eMsg* msg)
{
    // The message counts as handled even when it carries no float pair; the limits then stay as
    // they were.
    if (self && msg->equals("setSideMoveLimits"))
    {
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
        if (v && v->instanceOf(&eFloatPair::_TypeInfo))
        {
            const eFloatPair* p = static_cast<const eFloatPair*>(v);
            static_cast<ePathCamCtrl*>(self)
                ->setSideMoveLimits(p->first, p->second);
        }
        return 1;
    }
    return eObject::handler(self, msg);
}

int ePathCamCtrl::_InstanceCount = 0;
// Shared by all instances. It counts the nested calls of findFirstOptimalInRange, so every way out
// after the increment must pass the decrement.
int ePathCamCtrl::_RecursionDepth = 0;
long long ePathCamCtrl::_Evaluations = 0;

namespace {

// The walks step the parameter by this much; with the step bounds the
// parameter moves at most 0.101 per frame in either direction.
constexpr float kWalkStep = 0.001f;
constexpr int kWalkSteps = 101;
// A walk's bracket of at most 0.101 shrinks below 1e-6 after 17 halvings (0.101 / 131072 is about
// 7.7e-7), so this cap matters only when the floats cannot get that close, as with large
// parameters beyond the path's end.
constexpr int kHalvings = 102;
// Debug aids: the key ')' prints the search; the graph key (selector 4 of
// its 13) plots it.
constexpr int kDebugKey = ')';
constexpr int kGraphKey = 0x5C;
constexpr int kGraphChannel = 4;

// Warnings of a degenerate spline come once per run: a camera stuck on one
// would otherwise repeat them every frame.
bool warnOnce(bool& said, const char* text)
{
    if (said)
        return false;
    said = true;
    warningf("%s", text);
    return true;
}
// Which of the path search's warnings were given; each is given once in the
// program's life.
struct PathWarningsState
{
    bool saidFwd1 = false, saidBkw2 = false, saidFwd3 = false, saidBkw4 = false, saidBisect = false,
         saidRecursion = false;
};
PathWarningsState g_pathWarnings;

// Live camera targets by handle (index + 1); a forgotten target leaves an
// empty slot, so no handle ever resolves to a dead target.
std::vector<eILookAtTarget*>& targetTable()
{
    static std::vector<eILookAtTarget*> table;
    return table;
}

} // namespace

ePathCamCtrl::ePathCamCtrl()
    : master(nullptr), cameraTarget(nullptr), actPathPos(0.0f), eyeMode(0), distanceMode(0), use3D(false),
      detachAtEnd(true), startPos(0.0f), height(180.0f), pastStart(false), pastEnd(true), sideMin(-9999.0f),
      sideMax(9999.0f), searchType(PATH_SEARCH_NONE)
{
    ++_InstanceCount;
}

ePathCamCtrl::ePathCamCtrl(eCamera* m) : ePathCamCtrl()
{
    master = m;
    if (!m)
        return;
    startPos = m->localSRP.position;
    // The path is borrowed from the constraint that already moves this camera. With a different
    // kind of position controller the path stays unset.
    if (eSRPCombineCtrl* combine = dynamic_cast<eSRPCombineCtrl*>(m->getSRPCtrl()))
        if (ePathConstrainCtrl* pc = dynamic_cast<ePathConstrainCtrl*>(combine->positionCtrl.get()))
            path = pc->getPath();
}

ePathCamCtrl::~ePathCamCtrl()
{
    path = nullptr;
    --_InstanceCount;
}

void ePathCamCtrl::serialize(eArchive& ar)
{
    eCameraCtrl::serialize(ar);
    // Holds the place of an object reference stored between the master and actPathPos; leaving it
    // out would shift every later field of the archive.
    eRef<eRefCounter> unused;
    ar.serializeObject(master);
    ar.noteUncounted(this, master);
    ar << unused << actPathPos << eyeMode << path << distanceMode << use3D << detachAtEnd;
    ar << startPos.x << startPos.y << startPos.z;
    // Archives below version 124 lack these three values. Loading one turns pastEnd off, although
    // a new controller starts with it on. The side limits and the search type are not archived at
    // all.
    if (ar.getVersion() >= 124)
        ar << height << pastStart << pastEnd;
    else if (ar.isLoading())
    {
        height = 180.0f;
        pastStart = false;
        pastEnd = false;
    }
}

eObject* ePathCamCtrl::clone(eCloner& cloner)
{
    // The copy gets neither actPathPos nor the camera target: it starts at parameter 0 with
    // nothing followed until it is given a target and reset.
    ePathCamCtrl* copy = new ePathCamCtrl;
    // Recorded first, so a master being copied right now finds this copy.
    cloner.addInstance(this, copy);
    // The master is usually the camera being copied, still under
    // construction here: the cloner points the field at its copy once the
    // whole graph is copied (and leaves it on this master when it is not).
    copy->master = master;
    if (master)
        cloner.addWeakEntry(copy, reinterpret_cast<unsigned char*>(&copy->master), master);
    copy->path = cloner.clone(path);
    copy->eyeMode = eyeMode;
    copy->distanceMode = distanceMode;
    copy->use3D = use3D;
    copy->detachAtEnd = detachAtEnd;
    copy->startPos = startPos;
    copy->height = height;
    copy->pastStart = pastStart;
    copy->pastEnd = pastEnd;
    copy->sideMin = sideMin;
    copy->sideMax = sideMax;
    copy->searchType = searchType;
    return copy;
}

unsigned int ePathCamCtrl::targetHandle(eILookAtTarget* t)
{
    if (!t)
        return 0;
    std::vector<eILookAtTarget*>& table = targetTable();
    // A known target keeps its slot, a new one takes the first empty slot, and the table grows
    // only when there is none. With {A, empty, C}, a new target B gets handle 2. Handle 0 means no
    // target.
    auto it = std::find(table.begin(), table.end(), t);
    if (it == table.end())
        it = std::find(table.begin(), table.end(), nullptr);
    if (it == table.end())
    {
        table.push_back(t);
        return static_cast<unsigned int>(table.size());
    }
    *it = t;
    return static_cast<unsigned int>(it - table.begin()) + 1;
}

eILookAtTarget* ePathCamCtrl::targetFromHandle(unsigned int h)
{
    const std::vector<eILookAtTarget*>& table = targetTable();
    if (h == 0 || h > table.size())
        return nullptr;
    return table[h - 1];
}

void ePathCamCtrl::forgetTarget(eILookAtTarget* t)
{
    std::vector<eILookAtTarget*>& table = targetTable();
    // The slot is emptied, not erased: erasing would move the later targets down and change what
    // their handles mean.
    std::replace(table.begin(), table.end(), t, static_cast<eILookAtTarget*>(nullptr));
}

void ePathCamCtrl::swapState(eArchive& ar)
{
    ar << actPathPos;
    // The target travels as a handle, since a stored pointer could outlive it. When loading, the
    // value computed here is overwritten by the archive's, and a target forgotten in the meantime
    // comes back as null.
    unsigned int handle = targetHandle(cameraTarget);
    ar << handle;
    if (ar.isLoading())
        cameraTarget = targetFromHandle(handle);
}

void ePathCamCtrl::setTarget(ePivot*)
{
    errorf("< NOT implemented!!! >");
}

// Needs a path; callers check for one first. Evaluations are counted here, so points must be read
// through this method for the count to hold, while derivatives are not counted.
ePoint3 ePathCamCtrl::getWSPathPoint(float t)
{
    ++_Evaluations;
    return path->getWSPoint(t);
}

ePoint3 ePathCamCtrl::getWSPathDeriv(float t)
{
    return path->getWSDeriv(t);
}

ePoint3 ePathCamCtrl::targetPos()
{
    // With no target this is the world origin. The master's look-at height is included, so
    // distances and the eye height are measured from the raised point.
    ePoint3 t = cameraTarget ? cameraTarget->getLookAtPt() : ePoint3(0.0f);
    if (master)
        t.z += master->lookAtHeight;
    return t;
}

// Mode 1 gives the straight distance, the other modes only the part of the offset that runs along
// the path's tangent at param. For an offset of (30, 40, 0) and a tangent along x, that is 50
// against 30. Unless use3D is set, height is ignored in both.
float ePathCamCtrl::targetDistance(ePoint3 p, ePoint3 t, float param)
{
    ePoint3 d = p - t;
    if (!use3D)
        d.z = 0.0f;
    if (distanceMode == 1)
        return d.length();
    ePoint3 u = getWSPathDeriv(param);
    if (!use3D)
        u.z = 0.0f;
    return std::fabs(d % u.normalize());
}

void ePathCamCtrl::eval(eObserver* obs, float dt, float)
{
    eCamera* m = master;
    if (!obs || !m)
        return;
    if (eisKeyToggled(kDebugKey))
        dprintf("ePathCamCtrl::eval(): _masterCma: '%s'\n", m->getName().c_str());
    // A cut to a spline camera before anything is followed (an opening shot)
    // has no target to keep the distance from: the camera is then shown from
    // its own place, as one without a spline.
    if (path && cameraTarget)
    {
        // This branch sets the eye position but no direction; the fallback below sets both.
        actPathPos = findNextOptimal(obs, dt);
        updateEyeOnPath(obs);
        return;
    }
    const eSRP w = m->worldSRP;
    obs->localSRP.position = w.position;
    ePoint3 d;
    // With no target node the camera looks along its own negative z axis.
    if (m->target)
        d = (m->target->worldSRP.position - w.position).normalize();
    else
        d = w.rotation * ePoint3(0.0f, 0.0f, -1.0f);
    obs->setDir(d);
}

// Walks forward and backward from the same start, takes the side that came nearer to the optimal
// distance or passed it, and bisects between the start and the parameter kept there. When the
// optimum was out of reach, the bisection closes in on the walk's end, so the camera goes as far
// as the walk got.
float ePathCamCtrl::findNextOptimal(eObserver*, float dt)
{
    if (!path)
        return 0.0f;
    const ePoint3 T = targetPos();
    const float opt = master ? master->optimalDistance : 600.0f;
    // A limit in world units along the path, not in parameter. With dt 0 neither walk takes a step
    // and the camera stays where it is.
    const float budget = dt * (master ? master->maxPathSpeed : 200.0f);
    const ePoint3 start = getWSPathPoint(actPathPos);
    const float act = targetDistance(start, T, actPathPos);
    const bool debug = eisKeyToggled(kDebugKey);
    if (debug)
        dprintf("optDist: %15.8f, actDist: %15.8f, actPathPos: %15.8f\n", double(opt), double(act),
                double(actPathPos));
    if (act == opt)
        return actPathPos;
    const bool tooFar = act > opt;
    int stepsTaken[2] = {0, 0}; // the forward and the backward walk's

    // One walk from the current parameter; keeps the least (too far) or the
    // greatest (too close) distance met, and stops once it has passed opt.
    auto walk = [&](float dir, bool& said, const char* warning, float& keptD) {
        int& counted = stepsTaken[dir > 0.0f ? 0 : 1];
        float t = actPathPos;
        float keptT = t;
        keptD = act;
        float walked = 0.0f;
        ePoint3 prev = start;
        for (int steps = 0;; ++steps)
        {
            // Tested before stepping, so the step that passes opt is still kept and the bracket
            // encloses the optimum. With opt 600 and distances 650, 640, 620, 598, the walk ends
            // after three steps with 598 kept.
            if (tooFar ? keptD < opt : keptD > opt)
                break;
            // Written as a negation so that a NaN also ends the walk.
            if (!(walked < budget))
                break;
            // The path's ends stop the walk unless pastStart or pastEnd lets the parameter leave 0
            // to 1.
            if (dir > 0.0f ? (!pastEnd && t >= 1.0f) : (!pastStart && t <= 0.0f))
                break;
            if (steps == kWalkSteps)
            {
                warnOnce(said, warning);
                break;
            }
            ++counted;
            t += dir * kWalkStep;
            if (dir > 0.0f && !pastEnd)
                t = std::min(t, 1.0f);
            if (dir < 0.0f && !pastStart)
                t = std::max(t, 0.0f);
            const ePoint3 p = getWSPathPoint(t);
            walked += (p - prev).length();
            prev = p;
            const float d = targetDistance(p, T, t);
            // The best parameter is kept, not the last: the path may approach the target and then
            // turn away within one walk.
            if (tooFar ? d < keptD : d > keptD)
            {
                keptD = d;
                keptT = t;
            }
        }
        return keptT;
    };

    float fwdD, bwdD;
    if (tooFar)
    {
        const float fwd = walk(1.0f, g_pathWarnings.saidFwd1,
                               "WARNING: (ePathCamCtrl::findNextOptimal.1) Deadlock detected in _forward_ movement. "
                               "Spline is probably degenerated. SOFT BROKEN...",
                               fwdD);
        const float bwd = walk(-1.0f, g_pathWarnings.saidBkw2,
                               "WARNING: (ePathCamCtrl::findNextOptimal.2) Deadlock detected in _backward_ movement. "
                               "Spline is probably degenerated. SOFT BROKEN...",
                               bwdD);
        // The flag tells how the distance runs as the parameter rises. Walking forward from too
        // far away it falls, so false; walking backward the nearer end is the lower one, so true.
        // A tie goes to the backward walk. When too close, both flags are reversed.
        return reportNextOptimal(fwdD < bwdD ? binarySearch(fwd, false) : binarySearch(bwd, true), T, opt,
                                 stepsTaken, debug);
    }
    const float fwd = walk(1.0f, g_pathWarnings.saidFwd3,
                           "WARNING: (ePathCamCtrl::findNextOptimal.3) Deadlock detected in _forward_ movement. "
                           "Spline is probably degenerated. SOFT BROKEN...",
                           fwdD);
    const float bwd = walk(-1.0f, g_pathWarnings.saidBkw4,
                           "WARNING: (ePathCamCtrl::findNextOptimal.4) Deadlock detected in _backward_ movement. "
                           "Spline is probably degenerated. SOFT BROKEN...",
                           bwdD);
    return reportNextOptimal(fwdD > bwdD ? binarySearch(fwd, true) : binarySearch(bwd, false), T, opt, stepsTaken,
                             debug);
}

float ePathCamCtrl::reportNextOptimal(float found, const ePoint3& target, float opt, const int steps[2], bool debug)
{
    // Returns early so that normal frames don't pay for another path evaluation. The graph
    // selector wraps at 13, so a count of 17 selects channel 4 again.
    if (!debug && (egetKeyToggleCount(kGraphKey) & 0xFF) % 13 != kGraphChannel)
        return found;
    const float d = targetDistance(getWSPathPoint(found), target, found);
    if (debug)
        dprintf("curTime[actPos]/post: %8.4f actDist/post-optDist: %10.6f\n", double(found), double(d - opt));
    if ((egetKeyToggleCount(kGraphKey) & 0xFF) % 13 == kGraphChannel)
    {
        g_application.userYName = "forward steps";
        g_application.userYData = float(steps[0]);
        g_application.userBName = "backward steps";
        g_application.userBData = float(steps[1]);
        g_application.userGName = "_actPathPos";
        g_application.userGData = found;
        g_application.userRName = "5.f * (actDist - optDist)";
        g_application.userRData = 5.0f * (d - opt);
    }
    return found;
}

// Searches between actPathPos and bound, in either order, and leaves the result in actPathPos as
// well as returning it. The caller must have set actPathPos to the bracket's other end, and
// distanceGrows must match the bracket or the search runs to the wrong side.
float ePathCamCtrl::binarySearch(float bound, bool distanceGrows)
{
    if (!path)
        return actPathPos;
    const ePoint3 T = targetPos();
    const float opt = master ? master->optimalDistance : 600.0f;
    float lo = std::min(actPathPos, bound);
    float hi = std::max(actPathPos, bound);
    float m = lo;
    for (int i = 0; i < kHalvings; ++i)
    {
        m = (lo + hi) * 0.5f;
        const float d = targetDistance(getWSPathPoint(m), T, m);
        if (d < 1e-5f)
        {
            warnOnce(g_pathWarnings.saidBisect,
                     "WARNING: (ePathCamCtrl::binarySearch) Deadlock detected. Spline is probably degenerated. SOFT BROKEN...");
            actPathPos = m;
            return actPathPos;
        }
        // Example with a growing distance, opt 600 and a bracket of 0.2 to 0.3: 580 at 0.25 is too
        // close, so the lower end moves up to 0.25.
        if (distanceGrows ? d < opt : d > opt)
            lo = m;
        else
            hi = m;
        if (std::fabs(hi - lo) < 1e-6f)
        {
            actPathPos = m;
            return actPathPos;
        }
    }
    actPathPos = m;
    warningf("binarySearch(): possible deadlock. broken.");
    return actPathPos;
}

float ePathCamCtrl::findFirstOptimal(eObserver* obs)
{
    eSpline3D* s = path ? path->getSpline() : nullptr;
    const int k = s ? s->numKnots() : 0;
    // Fewer than two knots have no shape to search (and would give a
    // sampling step of zero or below).
    if (k < 2)
        return 0.0f;
    // Seven steps for each stretch between knots plus one: 2 knots give a step of 1/8, 4 knots
    // 1/22.
    const float step = 1.0f / static_cast<float>(7 * k - 6);
    const float r = findFirstOptimalInRange(obs, 0.0f, 1.0f, step);
    // A negative parameter means that no root was found.
    if (r < 0.0f)
    {
        warningf("WARNING: ePathCameraCtrl::findFirstOptimal(): no solution, using time = 0.");
        return 0.0f;
    }
    return r;
}

float ePathCamCtrl::findFirstOptimalInRange(eObserver* obs, float lo, float hi, float step)
{
    // Checked before the increment, so this exit leaves the count balanced. Four nested levels
    // run, each with a step six times finer than the one above.
    if (_RecursionDepth > 3)
    {
        if (!g_pathWarnings.saidRecursion)
        {
            g_pathWarnings.saidRecursion = true;
            warningf("ePathCamCtrl::findFirstOptimalInRange(): possible inf recursion. (%g, %g)", lo, hi);
        }
        return 0.0f;
    }
    ++_RecursionDepth;
    const ePoint3 T = targetPos();
    const float opt = master ? master->optimalDistance : 600.0f;
    auto g = [&](float t) { return targetDistance(getWSPathPoint(t), T, t) - opt; };
    float best = -1.0f;
    float bestDist = 0.0f;
    float gPrev = g(lo);
    float slopePrev = 0.0f;
    // Samples counted, not accumulated, so the last one is hi exactly and a
    // bad step cannot run the loop away.
    const float span = (hi - lo) / step;
    // The small subtraction keeps rounding from adding a sample: a span of 8.0000005 still gives
    // 8, not 9. A zero, negative or huge span gives n = 0, which leaves one sample at hi.
    const int n = (span > 0.0f && span < 1e5f) ? static_cast<int>(std::ceil(span - 1e-3f)) : 0;
    for (int i = 0; i <= n; ++i)
    {
        const float t = i == n ? hi : lo + static_cast<float>(i) * step;
        const float gt = g(t);
        if (gPrev * gt < 0.0f)
        {
            // The crossing itself tells which way the distance runs.
            actPathPos = t - step;
            // binarySearch reads its lower end from actPathPos, hence the assignment just before.
            // A change from -20 to 15 means the distance grows.
            const float root = binarySearch(t, gPrev < gt);
            acceptBetterRoot(obs, best, bestDist, root);
        }
        const float slope = gt - gPrev;
        // The distance turned around between samples and may have dipped below the optimum and
        // back without a sign change, as with 30, 5, 25. Both intervals around the turn are
        // searched again more finely. The first two samples cannot trigger this because slopePrev
        // is still zero, so t - 2 * step does not fall before lo.
        if (slope * slopePrev < 0.0f && gt >= 0.0f)
        {
            acceptBetterRoot(obs, best, bestDist, findFirstOptimalInRange(obs, t - 2.0f * step, t - step, step / 6.0f));
            acceptBetterRoot(obs, best, bestDist, findFirstOptimalInRange(obs, t - step, t, step / 6.0f));
        }
        slopePrev = slope;
        gPrev = gt;
    }
    --_RecursionDepth;
    return best;
}

// Negative values mean none, for the candidate and for best alike. PATH_SEARCH_BIDIR prefers the
// root nearest to the observer's present position, PATH_SEARCH_FWD the lowest parameter, and other
// types the highest: of 0.2 and 0.7, FWD keeps 0.2.
bool ePathCamCtrl::acceptBetterRoot(eObserver* obs, float& best, float& bestDist, float cand)
{
    if (cand < 0.0f)
        return false;
    const ePoint3 here = obs ? obs->localSRP.position : ePoint3(0.0f);
    const float e = (getWSPathPoint(cand) - here).length();
    bool take;
    if (best < 0.0f)
        take = true;
    else if (searchType == PATH_SEARCH_BIDIR)
        take = e < bestDist;
    else if (searchType == PATH_SEARCH_FWD)
        take = cand < best;
    else
        take = cand > best;
    if (take)
    {
        best = cand;
        bestDist = e;
    }
    return take;
}

void ePathCamCtrl::updateEyeOnPath(eObserver* obs)
{
    if (!obs || !path)
        return;
    ePoint3 E = getWSPathPoint(actPathPos);
    // Mode 0 leaves the eye on the path, 1 adjusts only the height, 3 only the sideways place, and
    // other values do both.
    if (eyeMode != 0)
    {
        const ePoint3 T = targetPos();
        const int mode = (eyeMode == 1 || eyeMode == 3) ? eyeMode : 2;
        if (mode != 1)
        {
            const ePoint3 u = getWSPathDeriv(actPathPos).normalize();
            const ePoint3 s = cross(u, UP_VEC).normalize();
            // Written so that crossed limits give a defined answer.
            const float o = std::max(sideMin, std::min(sideMax, -((E - T) % s)));
            E += s * o;
        }
        if (mode != 3)
            E.z = T.z + height;
    }
    obs->localSRP.position = E;
}

void ePathCamCtrl::reset2(eObserver* obs, ePathSearchType type)
{
    if (!cameraTarget)
        return;
    if (path && type != PATH_SEARCH_NONE)
    {
        // Must be set before the search, because acceptBetterRoot reads it to choose among the
        // roots. The observer's old position must also still be in place then, so the eye is
        // updated last.
        searchType = type;
        actPathPos = findFirstOptimal(obs);
    }
    else
        actPathPos = 0.0f;
    if (path)
        updateEyeOnPath(obs);
}

bool ePathCamCtrl::canDetach()
{
    if (!master || !master->srpCtrl)
        return false;
    // The threshold lies just short of 1 because the search may settle slightly before the end of
    // the path.
    return detachAtEnd && actPathPos > 0.99f;
}
