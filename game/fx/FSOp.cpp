/*
 * Runs the full-screen effects, whose common strength is the animated value alpha. Scripts drive
 * it through the message handler: setColor sets the tint, and messages not taken by the class go
 * on to alpha itself. The sprite multiplies alpha by a global opacity kept in the interface
 * manager and draws one rectangle over the screen. The fsmb effect draws nothing itself; between
 * begin and end it lends the address of its alpha to the platform, so the two calls must stay
 * paired.
 */
#include "game/fx/FSOp.h"

#include "engine/app/FrameGlue.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TevRegisters.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIManager.h"

// Only the kinds derived from it are made: the factory yields nothing.
E_TYPE_IMPL(eFSOp, eUIRoot, 0xFF777789, TYPE_ABSTRACT, &eFSOp::handler, nullptr, 0)
E_TYPE_IMPL(eFSSprite, eFSOp, 0xFF777790, TYPE_CLASS, &eFSSprite::handler, nullptr, 0)
E_TYPE_IMPL(eFSMB, eFSOp, 0xFF777791, TYPE_CLASS, &eFSOp::handler, nullptr, 0)

eFSSprite theFSSprite;
eFSMB theFSMB;

// One switch for all sprites. The "-nofss" option sets it, and no restart clears it.
bool eFSSprite::_NoFSS = false;

// ---------------------------------------------------------------------------
// eFSOp

eFSOp::eFSOp() : color(1.0f, 1.0f, 1.0f) {}

eFSOp::~eFSOp() = default;

void eFSOp::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
}

void eFSOp::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

void eFSOp::restart()
{
    // The fade runs on the actor's clock if there is an actor, otherwise on the scene's. With
    // neither, alpha is restarted with a null clock.
    eAnimate* clock = nullptr;
    if (Actor* a = getActor())
        clock = a->getAnimate();
    else if (eScene* scene = eScene::current())
        clock = scene->getAnimate();
    alpha.restart(clock);
    // Set after the clock is in place, so the effect starts out invisible.
    alpha.set(0.0f);
}

const char* eFSOp::isPostDrawCallbackRequired()
{
    return "";
}

int eFSOp::handler(eObject* self, eMsg* msg)
{
    const int alphaAt = E_OFFSETOF(eFSOp, alpha);
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            static_cast<eEnumMsg*>(msg)->enumMsg("setColor", &eFloatTriple::_TypeInfo);
            // Declaring reads nothing of the value, and the class is also
            // enumerated without an object: a scratch value declares.
            eFloatValue declaring;
            declaring.handler(self, alphaAt, "alpha", msg, 0.0f);
        }
        // Declarations go straight to eObject and pass over the eUIRoot base, so nothing from its
        // handler is declared here.
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eFSOp* op = static_cast<eFSOp*>(self);
    if (msg->equals("setColor") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        // A missing or wrongly typed parameter leaves the colour alone, and the message goes on to
        // alpha's handler below.
        if (v && v->instanceOf(&eFloatTriple::_TypeInfo))
        {
            const eFloatTriple* t = static_cast<const eFloatTriple*>(v);
            op->color.set(t->x, t->y, t->z);
            return 1;
        }
    }
    // -1 means that alpha did not know the message; any other result is final and returned as it
    // is.
    const int r = op->alpha.handler(self, alphaAt, "alpha", msg, 0.0f);
    if (r != -1)
        return r;
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eFSSprite

eFSSprite::eFSSprite() : fxDisabled(false), blendMode(eMaterial::TM_BLEND)
{
    setName("fsSprite");
    priority = float(PRIORITY);
    material.flags |= eMaterial::TWO_SIDED;
}

eFSSprite::~eFSSprite() = default;

void eFSSprite::setGlobalAlpha(float a)
{
    // The value lives in the interface manager, so setting it through one sprite affects them all.
    eUIManager::_FSSpriteAlpha = a;
}

float eFSSprite::getGlobalAlpha()
{
    return eUIManager::_FSSpriteAlpha;
}

void eFSSprite::begin(Actor* a, State* s)
{
    eFSOp::begin(a, s);
    // The mask keeps a script's number within 0 to 3; 6, for example, becomes 2. The mode is read
    // only here, so a change takes effect at the next begin.
    material.setTranspMode(eMaterial::TranspMode(blendMode & 3));
    material.upload();
}

void eFSSprite::end(Actor* a, State* s)
{
    // Undoes begin in reverse order: the material is unloaded before the base ends.
    material.unload();
    eFSOp::end(a, s);
}

void eFSSprite::restart()
{
    eFSOp::restart();
    // A restart undoes an earlier "disableFx" and brings the shared opacity back to full.
    fxDisabled = false;
    setGlobalAlpha(1.0f);
}

void eFSSprite::update(eAnimate*) {}

void eFSSprite::draw(eDrawContext* dc)
{
    if (_NoFSS || fxDisabled)
        return;
    // Read before the check below can clear alpha. In that frame the rectangle may still be drawn,
    // but with an opacity of a * 0 = 0. Clearing alpha means the sprite does not reappear with the
    // interface; it needs a new fade.
    const float a = alpha.computeValue();
    const float global = getGlobalAlpha();
    // While the interface is faded out, no fade of the sprite survives.
    if (global == 0.0f)
        alpha.set(0.0f);
    if (a > 0.0f)
    {
        dc->setMaterial(&material, 0);
        // The opacity rides on the rectangle's vertices.
        ets_setVtxAlphaMode(true);
        // Reaches one unit past each edge so that no border of the screen stays uncovered. An
        // alpha of 0.8 under a global opacity of 0.5 draws at 0.4.
        drawTexturedAlphaRect(-1.0f, -1.0f, ORTHO_W + 1.0f, ORTHO_H + 1.0f, color, a * global);
        // The vertex alpha mode is global state and must be switched off again, or later drawing
        // would inherit it.
        ets_setVtxAlphaMode(false);
    }
}

int eFSSprite::handler(eObject* self, eMsg* msg)
{
    // Handled before self is looked at, because the option sets a static flag and needs no object.
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eString2::_TypeInfo) && static_cast<eString2*>(v)->value == "-nofss")
        {
            _NoFSS = true;
            return 1;
        }
        return eFSOp::handler(self, msg);
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("disableFx", nullptr);
            e->enumMsg("enableFx", nullptr);
            e->enumIConst("TM_BLEND", eMaterial::TM_BLEND);
            e->enumIConst("TM_ADDITIVE", eMaterial::TM_ADDITIVE);
            e->enumAutoIProp3("blendMode", E_OFFSETOF(eFSSprite, blendMode), eMaterial::TM_BLEND);
        }
        return eFSOp::handler(self, msg);
    }
    if (self)
    {
        eFSSprite* s = static_cast<eFSSprite*>(self);
        if (msg->equals("disableFx"))
        {
            // Only drawing stops; alpha keeps its value and its fade, so "enableFx" resumes at the
            // current strength.
            s->fxDisabled = true;
            return 1;
        }
        if (msg->equals("enableFx"))
        {
            s->fxDisabled = false;
            return 1;
        }
    }
    return eFSOp::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eFSMB

eFSMB::eFSMB()
{
    setName("fsmb");
}

eFSMB::~eFSMB()
{
    // The blur must not keep the address of a value that is gone.
    if (gleGetFSMBAlphaCtrl() == &alpha)
        gleSetFSMBAlphaCtrl(nullptr);
}

void eFSMB::begin(Actor* a, State* s)
{
    eFSOp::begin(a, s);
    gleSetFSMBAlphaCtrl(&alpha);
    // Zeroed after the hand-over, so the blur begins with no strength left from an earlier run.
    alpha.set(0.0f);
}

void eFSMB::end(Actor* a, State* s)
{
    // The address is withdrawn before the base ends, whichever effect had set it last.
    gleSetFSMBAlphaCtrl(nullptr);
    eFSOp::end(a, s);
}

void eFSMB::draw(eDrawContext*) {}
