/*
 * Emits, ages and drops the particles of one set and fills the arrays that eParticleGeometry
 * draws. The parent emitter supplies the time and the starting values: addParticles appends
 * records, agePass removes expired ones and writes normalised ages to a global scratch table, and
 * prepare has the controllers turn records into colours, rotations and positions. innerDraw calls
 * prepare at most once in a row for the same frame number, then lets the base class draw. The live
 * particles are the first liveCount records, in the same order as the scratch table.
 */
#include "game/fx/ParticleSet.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageList.h"
#include "engine/render/Material.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

#include <cstring>
#include <iostream>

E_TYPE_IMPL(eParticleSet, eParticleGeometry, 0x12ABF012, TYPE_CLASS, &eGeometry::handler, nullptr, 0)

int eParticleSet::_InstanceCount = 0;

namespace
{
// The node bit of geometry that may be faded out when the camera comes close.
const unsigned int ALPHA_CULLED_WHEN_CLOSER = 0x40000;
// The counter of a statistics block that counts particle sets prepared.
const int STAT_PREPARED_SETS = 4;
} // namespace

eParticleSet::eParticleSet()
    : posCtrl(new ePosCtrl()), rotCtrl(new eRotCtrl()), colorCtrl(new eColorCtrl()),
      oscilationCtrl(new eOscilationCtrl()), rate(0.0f), maxCount(0), deadCount(0), emittedCount(0), lifetime(0.0f),
      sizeVariation(0.0f), lifetimeVariation(0.0f), speedVariation(0.0f), rotationSpeedVariation(0.0f),
      spareWord0(0), spareWord1(0), spareFloat0(0.0f), spareWord2(0), continuous(false), rotationEnabled(false),
      spareByte0(false), spareByte1(false), colorFlag(false), spareByte2(false), oscilationEnabled(false),
      spareWord3(0), spareFloat1(0.0f), spareFloat2(0.0f), rotationReset(false), emissionFinished(false),
      iflFps(5.0f), iflOwnClock(false), iflClock(0.0f)
{
    ++_InstanceCount;
    // No frame has been prepared yet; the base class's 0 would make a draw in a frame numbered 0
    // skip prepare.
    lastPreparedFrame = -1;
    flags |= NO_VFC;
}

// A copy takes over the settings and the source's controllers but starts without particles, its
// counts at zero. setTotalCount runs here as eParticleSet's own version, since a virtual call in a
// constructor does not reach a further derived class.
eParticleSet::eParticleSet(eParticleSet& source, eCloner& cloner)
    : eParticleGeometry(source, cloner), posCtrl(source.posCtrl), rotCtrl(source.rotCtrl),
      colorCtrl(source.colorCtrl), oscilationCtrl(source.oscilationCtrl), rate(source.rate),
      maxCount(source.maxCount), deadCount(0), emittedCount(0), lifetime(source.lifetime),
      sizeVariation(source.sizeVariation), lifetimeVariation(source.lifetimeVariation),
      speedVariation(source.speedVariation), rotationSpeedVariation(source.rotationSpeedVariation),
      spareWord0(source.spareWord0), spareWord1(source.spareWord1), spareFloat0(source.spareFloat0),
      spareWord2(source.spareWord2), continuous(source.continuous), rotationEnabled(source.rotationEnabled),
      spareByte0(source.spareByte0), spareByte1(source.spareByte1), colorFlag(source.colorFlag),
      spareByte2(source.spareByte2), oscilationEnabled(source.oscilationEnabled), spareWord3(source.spareWord3),
      spareFloat1(source.spareFloat1), spareFloat2(source.spareFloat2), rotationReset(false),
      emissionFinished(source.emissionFinished), iflName(source.iflName), ifl(source.ifl), iflFps(source.iflFps),
      iflOwnClock(source.iflOwnClock), iflClock(source.iflClock)
{
    ++_InstanceCount;
    liveCount = 0;
    setTotalCount(maxCount);
    lastPreparedFrame = -1;
}

eParticleSet::~eParticleSet()
{
    --_InstanceCount;
}

eObject* eParticleSet::clone(eCloner& cloner)
{
    return new eParticleSet(*this, cloner);
}

eParticleEmiter* eParticleSet::getEmiter() const
{
    eGroup* p = getParent();
    return p && p->instanceOf(&eParticleEmiter::_TypeInfo) ? static_cast<eParticleEmiter*>(p) : nullptr;
}

void eParticleSet::setTotalCount(int n)
{
    // The scratch of normalised ages has one entry per live particle.
    if (n > MAX_LIVE_PARTICLES)
        n = MAX_LIVE_PARTICLES;
    if (n < 0)
        n = 0;
    // The base class resizes and resets the three arrays; the records then follow to the same n.
    // particles.count is thus the capacity, padded with zeroed records, while liveCount tells how
    // many are in use.
    eParticleGeometry::setTotalCount(n);
    if (particles.count > n)
        particles.resize(n);
    else if (particles.count < n)
    {
        particles.grow(n - particles.count);
        eParticle blank;
        std::memset(&blank, 0, sizeof blank);
        while (particles.count < n)
            particles.add(blank);
    }
    if (particles.capacity != n)
        particles.resize(n);
    if (liveCount > n)
        liveCount = n;
}

int eParticleSet::computeSize()
{
    return 64 * particles.capacity + eParticleGeometry::computeSize();
}

void eParticleSet::addParticles(eGlobalParams& params)
{
    if (emissionFinished)
        return;
    eParticleEmiter* emiter = getEmiter();
    if (!emiter)
        return;
    // The number that should be alive now: the births due so far less the deaths. With rate 10,
    // time 2 and 5 dead that is 15. A target below liveCount adds nothing, because the loop below
    // does not run.
    int target = eFloatToInt(rate * params.emitterTime - float(deadCount));
    if (target > maxCount)
        target = maxCount;
    // Never more than the records hold.
    if (target > particles.count)
        target = particles.count;
    if (target == liveCount)
        return;
    // A set that is not continuous emits no further batch once emittedCount has reached maxCount,
    // until restart clears the count.
    if (!continuous && emittedCount >= maxCount)
        return;
    const float n = float(target - liveCount);
    float k = 0.0f;
    while (float(liveCount) < float(target))
    {
        // Births are spread evenly over the step instead of falling on one instant. At time 1.0
        // with a step of 0.1 and n = 4 they are 0.9, 0.925, 0.95 and 0.975, while fraction runs
        // 0.25, 0.5, 0.75, 1.
        const float birth = params.emitterTime - params.stepLength + params.stepLength * k / n;
        const float fraction = (k + 1.0f) / n;
        k += 1.0f;
        eParticle& p = particles[liveCount];
        emiter->createParticle(p, birth, fraction);
        // With draws from 0 to 1 this variation only shortens a life, which fits the cap of rate *
        // lifetime in serialize. The factors below spread to both sides of 1: a sizeVariation of
        // 0.2 gives 0.8 to 1.2.
        p.lifetime = lifetime - lifetime * lifetimeVariation * eRnd::ranf();
        p.sizeFactor = 1.0f + sizeVariation - sizeVariation * 2.0f * eRnd::ranf();
        p.speedFactor = 1.0f + speedVariation - speedVariation * 2.0f * eRnd::ranf();
        if (rotationEnabled)
        {
            p.rotationSpeedFactor = 1.0f + rotationSpeedVariation - rotationSpeedVariation * 2.0f * eRnd::ranf();
            p.rotationStart = int32_t(1048575.0f * eRnd::ranf());
        }
        else
        {
            p.rotationSpeedFactor = 0.0f;
            p.rotationStart = 0;
        }
        ++liveCount;
        ++emittedCount;
    }
}

// Drops expired records and stores each survivor's age as 0 to 65534 of its lifetime: age 1 in a
// lifetime of 4 gives 16383. The table is global, so its entries hold only until another set's
// pass; prepare therefore needs its own pass right before the controllers.
void eParticleSet::agePass(const eGlobalParams& params)
{
    uint32_t* table = g_particleScratch.normTimeTable;
    int j = 0;
    while (j < liveCount)
    {
        eParticle& p = particles[j];
        p.age = params.emitterTime - p.birthTime;
        // A lifetime of 0 or less (or not a number) ends the particle at
        // once, as does an age at or past it.
        const float nt = 65535.0f * p.age / p.lifetime;
        if (!(p.lifetime > 0.0f) || !(nt < 65535.0f))
        {
            // Fill the hole with the last live record and test slot j again, since that record has
            // not been aged yet. With 5 alive and j = 1, liveCount drops to 4 and record 4 moves
            // to slot 1. Counting the death lets addParticles emit a replacement.
            removeIthParticle(j);
            particles[j] = particles[liveCount];
            ++deadCount;
            continue;
        }
        table[j] = nt > 0.0f ? uint32_t(nt) : 0u;
        ++j;
    }
}

void eParticleSet::liveParticle(eGlobalParams& params)
{
    agePass(params);
}

void eParticleSet::prepare(eGlobalParams& params, eDrawContext*)
{
    eParticleEmiter* emiter = getEmiter();
    if (!emiter || !emiter->updated)
        return;
    agePass(params);
    eParticle* records = particles.items;
    colorCtrl->calculateColor(colors.items, records, params, liveCount);
    if (rotationEnabled)
        rotCtrl->calculateRot(rotations.items, records, params, liveCount);
    else if (!rotationReset)
    {
        rotCtrl->resetRotation(rotations.items, maxCount < rotations.count ? maxCount : rotations.count);
        rotationReset = true;
    }
    // oscilationCtrl works on the array that posCtrl has just been given to fill, so it has to
    // come second.
    posCtrl->calculatePos(positions.items, records, params, liveCount);
    if (oscilationEnabled)
        oscilationCtrl->calculatePos(positions.items, records, params, liveCount);
}

void eParticleSet::innerDraw(eDrawContext* dc)
{
    eParticleEmiter* emiter = getEmiter();
    if (liveCount > 0 && lastPreparedFrame != dc->frameNumber && emiter)
    {
        // Set before prepare, so further draws with the same frame number reuse the arrays, even
        // when prepare returned early because the emitter was not updated.
        lastPreparedFrame = dc->frameNumber;
        prepare(emiter->getGlobalCtrl().params, dc);
        dc->stats[STAT_PREPARED_SETS] += 1;
    }
    if (ifl)
    {
        float clock = 0.0f;
        eScene* scene = eScene::current();
        if (iflOwnClock)
        {
            clock = iflClock;
            iflClock += scene ? scene->getAnimate()->getDelta() : 0.0f;
        }
        else if (scene)
            clock = scene->getAnimate()->getOuterTime();
        // iflFps scales the clock against 30: at 5 the divisor is 6, so a clock of 3 gives 0.5.
        const float t = clock / (30.0f / iflFps);
        // The image list takes no negative time.
        if (eMaterial* m = ifl->getMaterialByTime(t > 0.0f ? t : 0.0f))
            setMaterial(m);
    }
    eParticleGeometry::innerDraw(dc);
}

void eParticleSet::setMaterial(eMaterial* m)
{
    eParticleGeometry::setMaterial(m);
    // The colour controller is told the blend mode here, so a material change has to come through
    // this override to reach it; a null material counts as not additive.
    colorCtrl->additiveBlend(m && m->getTranspMode() == eMaterial::TM_ADDITIVE);
}

void eParticleSet::compileDList()
{
    eParticleEmiter* emiter = getEmiter();
    const bool cull = emiter && emiter->canBeAlphaCulledWhenCloser();
    if (cull)
        flags |= ALPHA_CULLED_WHEN_CLOSER;
    else
        flags &= ~unsigned(ALPHA_CULLED_WHEN_CLOSER);
    eParticleGeometry::compileDList();
}

void eParticleSet::restart(eAnimate* clock)
{
    iflClock = 0.0f;
    liveCount = 0;
    deadCount = 0;
    // Without this a set that is not continuous could not emit again, because addParticles returns
    // once the count has reached maxCount.
    emittedCount = 0;
    emissionFinished = false;
    setTotalCount(maxCount);
    if (continuous && clock)
        if (eParticleEmiter* emiter = getEmiter())
            emiter->fakeUpdate(this);
}

void eParticleSet::startEmit(eGlobalParams& params)
{
    emissionFinished = false;
    // Counts the births due before now as already dead, so emission starts from here instead of
    // catching up: with rate 10 at time 3 deadCount is 30, and half a second later the target is
    // 5.
    deadCount = eFloatToInt(rate * params.emitterTime);
}

void eParticleSet::uploadIfl()
{
    ifl = new eIfl();
    const eMaterial::TranspMode mode = material ? material->getTranspMode() : eMaterial::TM_OPAQUE;
    ifl->upload(iflName.c_str(), mode, false, nullptr, eTexture::WrapMode(0), eTexture::WrapMode(0), false);
}

void eParticleSet::loadIfl()
{
    if (!iflName.isEmpty() && !ifl)
        uploadIfl();
}

void installParticleImageLists()
{
    eReloadTextures::_LoadImageList = [](eGeometry* geometry) {
        if (geometry->instanceOf(&eParticleSet::_TypeInfo))
            static_cast<eParticleSet*>(geometry)->loadIfl();
    };
}

namespace
{

void serializeRecord(eArchive& ar, eParticle& p)
{
    // Serves both directions, so the order is the archive's format. These 15 values match the 60
    // bytes that serialize checks for each record; age is left out because agePass works it out
    // from birthTime.
    ar << p.birthTime << p.lifetime << p.spare0 << p.sizeFactor << p.speedFactor << p.rotationSpeedFactor;
    ar << p.position.x << p.position.y << p.position.z;
    ar << p.direction.x << p.direction.y << p.direction.z;
    ar << p.rotationStart << p.spare1 << p.spare2;
}

} // namespace

void eParticleSet::serialize(eArchive& ar)
{
    eParticleGeometry::serialize(ar);
    // Particles are drawn from the full-size texture. A set without a
    // textured material has nothing to switch.
    if (material && material->maps.count > 0 && material->maps[0])
        material->maps[0]->disableMipmap();

    int records = particles.count;
    ar << records;
    if (ar.isLoading())
    {
        ar.checkCount(records, 60);
        // Records beyond what the set can ever hold are read and dropped.
        const int kept = records < MAX_LIVE_PARTICLES ? records : MAX_LIVE_PARTICLES;
        particles.empty();
        particles.resize(kept);
        for (int i = 0; i < records; ++i)
        {
            eParticle p;
            std::memset(&p, 0, sizeof p);
            serializeRecord(ar, p);
            if (i < kept)
                particles.add(p);
        }
    }
    else
        for (int i = 0; i < records; ++i)
            serializeRecord(ar, particles[i]);

    ar << spareFloat1 << spareFloat2;
    ar << oscilationCtrl << oscilationEnabled << posCtrl << rotCtrl << colorCtrl;
    ar << rate << liveCount << maxCount;
    if (maxCount > 128 && theGlobalSettings.isDebugFX())
    {
        eGroup* p = getParent();
        logStream() << ered << "particle set count > 128  == " << maxCount << " in particle "
                    << (p ? p->getName().c_str() : "") << eendl;
    }
    ar << deadCount << emittedCount << lifetime;
    // Older archives lack these fields, so reading them without the version test would shift
    // everything after them. iflFps then keeps the value it had, which is 5 from the constructor.
    if (ar.getVersion() >= 151)
        ar << iflName << iflFps;
    else if (ar.isLoading())
        iflName = "";
    if (ar.getVersion() >= 162)
        ar << iflOwnClock;
    else if (ar.isLoading())
        iflOwnClock = false;
    if (ar.isLoading())
    {
        // No more can be alive at once than are born over one lifetime.
        const int alive = eFloatToInt(rate * lifetime);
        // rate and lifetime have been read above. With 10 and 2, a maxCount of 50 comes down to
        // 20.
        if (alive < maxCount)
            maxCount = alive;
    }
    ar << lifetimeVariation << sizeVariation << speedVariation << rotationSpeedVariation;
    ar << continuous << rotationEnabled << spareByte0;
    ar << spareWord0 << spareWord1 << spareFloat0 << spareWord2;
    ar << spareByte1 << colorFlag << spareByte2;
    ar << spareWord3;
    if (ar.isLoading())
    {
        // Capacity and live count within what the records and the scratch
        // hold, whatever the archive says.
        if (maxCount > MAX_LIVE_PARTICLES)
            maxCount = MAX_LIVE_PARTICLES;
        if (maxCount < 0)
            maxCount = 0;
        if (boxBound.min.x > boxBound.max.x)
            flags |= NO_VFC;
        // The loaded count and records are set aside because setTotalCount cuts liveCount and the
        // records to the new capacity; afterwards they are put back as far as they fit.
        const int live = liveCount;
        eArray<eParticle> loaded(std::move(particles));
        setTotalCount(maxCount);
        for (int i = 0; i < loaded.count && i < particles.count; ++i)
            particles[i] = loaded[i];
        liveCount = live < 0 ? 0 : (live > particles.count ? particles.count : live);
        // A set always has its four controllers.
        if (!posCtrl)
            posCtrl = new ePosCtrl();
        if (!rotCtrl)
            rotCtrl = new eRotCtrl();
        if (!colorCtrl)
            colorCtrl = new eColorCtrl();
        if (!oscilationCtrl)
            oscilationCtrl = new eOscilationCtrl();
        // Compiling waits until lifetime has been read and missing controllers have been replaced.
        colorCtrl->compile(lifetime);
        posCtrl->compile(lifetime);
        if (rotationEnabled)
            rotCtrl->compile(lifetime);
        if (oscilationEnabled)
            oscilationCtrl->compile(lifetime);
    }
    if (name.isEmpty())
        name = "Particle Set";
    if (colorCtrl)
        colorCtrl->colorFlag = colorFlag;
    // A loaded set has to be prepared afresh, even if this object was already drawn in the current
    // frame.
    if (ar.isLoading())
        lastPreparedFrame = -1;
}
