/*
 * Shows a hint by animating a shared overlay panel and writing up to three lines of text on it.
 * The show message resets the panel to zero size and picks its variant, setText fills the lines,
 * speaks a voiced hint and enables the panel, and update then grows or shrinks it frame by frame.
 * Opening needs both messages, in either order, because update does nothing while the panel is
 * disabled, as a finished close or a restart leaves it. Animation state belongs to each gadget,
 * but the panel and text fields are shared, so one gadget's text or restart changes what another
 * put up.
 */
#include "game/sound/TipsWriter.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "engine/app/InputMapper.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TextField.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/Speaking.h"

#include <cmath>

E_TYPE_IMPL(eTipsWriter, Gadget, 0xfaa02324, TYPE_CLASS, &eTipsWriter::handler, nullptr, 0)

eRef<eTextField> eTipsWriter::textFields[3];
int eTipsWriter::instanceCount = 0;

namespace
{
constexpr float kOpenFrames = 10.0f;
constexpr float kHalfPi = 1.57079632679f;
const ePoint3 kPanelAt(464.0f, 128.0f, 0.0f);
const ePoint3 kHelmetPanelAt(424.0f, 228.0f, 0.0f);
// The panel's places and sizes are laid out for the wide screen's overlay
// (448 x 16:9 units), where it spans x 38 to 746. A narrower overlay (4:3
// is 597 units wide) shows it shrunk about the top-left corner by the ratio
// of the widths, so that it stays whole on the screen.
constexpr float kWideOrthoW = 448.0f * 16.0f / 9.0f;

// Never enlarges: an overlay wider than the layout, or one whose width is not yet positive, gives
// 1. The 4:3 overlay gives 597.3 / 796.4 = 0.75.
float panelFit()
{
    return ORTHO_W > 0.0f && ORTHO_W < kWideOrthoW ? ORTHO_W / kWideOrthoW : 1.0f;
}

// The position is scaled as well as the size, which keeps the shrink anchored at the overlay's
// corner. At a fit of 0.75 the normal panel goes from (464, 128) to (348, 96).
ePoint3 panelAt(bool helmet)
{
    const ePoint3& at = helmet ? kHelmetPanelAt : kPanelAt;
    return ePoint3(at.x * panelFit(), at.y * panelFit(), at.z);
}

// The opening's scale at animTime frames, on the panel's fit.
float openScale(float animTime)
{
    return panelFit() * std::sin(kHalfPi * animTime / kOpenFrames);
}
constexpr int kFieldLetters = 100;

// Gives null for a missing root, an unknown name or a node of another type, so callers test the
// result instead of the cause.
eTransform* childTransform(eTransform* root, const char* name)
{
    eNode* n = root ? root->findNode(eString(name)) : nullptr;
    return n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n) : nullptr;
}

eTriMesh* childMesh(eTransform* root, const char* name)
{
    eNode* n = root ? root->findNode(eString(name)) : nullptr;
    return n && n->instanceOf(&eTriMesh::_TypeInfo) ? static_cast<eTriMesh*>(n) : nullptr;
}

eTransform* pieceTransform(const char* name, float x)
{
    eTransform* t = new eTransform();
    t->setName(eString(name));
    t->setPos(ePoint3(x, 0.0f, 0.0f));
    return t;
}

// Clears the restart flag along with the enable state, so that the node is not left marked as
// enabled on restart.
void disableNow(eNode* n)
{
    n->setEnable(false);
    n->flags &= ~unsigned(eNode::ENABLED_ON_RESTART);
}
} // namespace

eTipsWriter::eTipsWriter()
    : isHelmetTip(false), animState(0), animTime(0.0f), isVoiced(false), panelWidth(500.0f), panelHeight(96.0f),
      orthoNode(nullptr), speaking(nullptr)
{
    // Counted in the constructor rather than in begin, so the destructor's decrement matches even
    // for a gadget that never began.
    ++instanceCount;
}

eTipsWriter::~eTipsWriter()
{
    if (--instanceCount == 0)
        for (eRef<eTextField>& f : textFields)
        {
            // The fields hang under the panel, so they are taken out of it before the shared
            // references are dropped. Since the references become null, a later begin makes new
            // fields even if it finds the old panel.
            if (f)
                f->detach();
            f = nullptr;
        }
}

int eTipsWriter::handler(eObject* self, eMsg* msg)
{
    // Answered before the check for a null self, because listing the messages needs only the type.
    // The base handler then gets the same message to add its own entries.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoBProp3("isHelmetTip", E_OFFSETOF(eTipsWriter, isHelmetTip), false);
            e->enumMsg("show", nullptr);
            e->enumMsg("hide", nullptr);
            e->enumMsg("setText", &eString2::_TypeInfo);
            e->enumStatus("isWorking", nullptr);
            e->enumStatus("isTipVisible", nullptr);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eTipsWriter* g = static_cast<eTipsWriter*>(self);
    if (msg->equals("show"))
    {
        g->show();
        return 1;
    }
    if (msg->equals("hide"))
    {
        // Only starts the close; update does the shrinking. A hide during the opening keeps
        // animTime, so a panel 4 frames open closes in 4 frames from its present size.
        g->animState = 2;
        return 1;
    }
    if (msg->equals("setText"))
    {
        // Stays empty when the message carries no eString2, and setText still runs with that empty
        // tag.
        eString t;
        if (msg->instanceOf(&eRefMsg::_TypeInfo))
        {
            eRefCounter* p = static_cast<eRefMsg*>(msg)->getParam();
            if (p && p->instanceOf(&eString2::_TypeInfo))
                t = eString(*static_cast<eString2*>(p));
        }
        g->setText(t);
        return 1;
    }
    return eObject::handler(self, msg);
}

void eTipsWriter::begin(Actor* a, State* state)
{
    panelWidth = 500.0f;
    panelHeight = 96.0f;
    Gadget::begin(a, state);
    eScene* scene = eScene::current();
    orthoNode = scene ? scene->findNode(eString("OrthoNode")) : nullptr;
    if (!orthoNode || !orthoNode->instanceOf(&eGroup::_TypeInfo))
        error("Cannot find ortho node in actor %s", a ? a->getName().c_str() : "");
    eGroup* ortho = static_cast<eGroup*>(orthoNode);
    eNode* existing = ortho->findNode(eString("tipsWriterRoot"));
    if (existing && existing->instanceOf(&eTransform::_TypeInfo))
    {
        // Only the pieces that show switches are looked up. The centre, right and head transforms
        // stay null in a gadget that did not build the panel.
        rootXform = static_cast<eTransform*>(existing);
        headPiece = childMesh(rootXform.get(), "qorvelin");
        leftPiece = childMesh(rootXform.get(), "backgroundL");
        leftHelmetPiece = childMesh(rootXform.get(), "backgroundLHelmet");
        leftXform = childTransform(rootXform.get(), "xformL");
    }
    else
    {
        const float h = panelHeight;
        rootXform = pieceTransform("tipsWriterRoot", 0.0f);
        rootXform->setPos(panelAt(false));
        // Places are relative to the panel's middle. With a width of 500 the centre covers -250 to
        // 250, the 32-wide ends sit at -266 and 266, and the head sits at -362.
        headXform = pieceTransform("tipsWriterQorv", -0.5f * panelWidth - 112.0f);
        headPiece = createMeshWH("menu\\UserInterface\\hint\\qorvelinHead.tga", 128.0f, h, "qorvelin");
        headXform->attachChild(headPiece.get(), -1);
        leftXform = pieceTransform("tipsWriterXformL", -0.5f * panelWidth - 16.0f);
        // This is the name the lookup above searches for. Under another name, later gadgets would
        // get no leftXform and show could not mirror the helmet end.
        leftXform->setName(eString("xformL"));
        leftPiece = createMeshWH("menu\\UserInterface\\hint\\left.tga", 32.0f, h, "backgroundL");
        // Uses the right end's picture; show turns it round with a scale of -1.
        leftHelmetPiece = createMeshWH("menu\\UserInterface\\hint\\right.tga", 32.0f, h, "backgroundLHelmet");
        leftXform->attachChild(leftPiece.get(), -1);
        leftXform->attachChild(leftHelmetPiece.get(), -1);
        centreXform = pieceTransform("tipsWriterXformC", 0.0f);
        centrePiece = createMeshWH("menu\\UserInterface\\hint\\center.tga", panelWidth, h, nullptr);
        centreXform->attachChild(centrePiece.get(), -1);
        rightXform = pieceTransform("tipsWriterXformR", 0.5f * panelWidth + 16.0f);
        rightPiece = createMeshWH("menu\\UserInterface\\hint\\right.tga", 32.0f, h, nullptr);
        rightXform->attachChild(rightPiece.get(), -1);
        for (eTransform* t : {leftXform.get(), centreXform.get(), rightXform.get(), headXform.get()})
            rootXform->attachChild(t, -1);
        // The pieces are built after the level's own compile pass.
        compileScene(rootXform.get());
        rootXform->attachTo(ortho, -1);
    }
    for (int i = 0; i < 3; ++i)
    {
        // Fields made by an earlier gadget are kept, whichever gadget that was.
        if (textFields[i])
            continue;
        eTextField* f = new eTextField(kFieldLetters);
        f->setName(eString("TFofTipsWritter"));
        f->originX = -210.0f;
        f->originY = 25.0f * float(i) - 40.0f;
        f->size = 1.0f;
        f->setText(u"", false);
        textFields[i] = f;
        // As children of the panel the lines move, scale and hide with it.
        rootXform->attachChild(f, -1);
    }
    Gadget* s = a ? a->findGadget(&eSpeaking::_TypeInfo) : nullptr;
    if (!s)
        errorf("gadget eSpeaking is required for tips writer !");
    speaking = static_cast<eSpeaking*>(s);
    checkTags(state);
}

// Starts from zero size on every call, even if the panel is already open. It does not enable the
// panel: until setText does, the opening waits at frame 0, although isTipVisible already answers
// 1.
void eTipsWriter::show()
{
    if (!rootXform)
        return;
    rootXform->setScl(0.0f);
    rootXform->setVisible(true);
    animState = 1;
    animTime = 0.0f;
    if (headPiece)
        headPiece->setEnable(!isHelmetTip);
    if (leftPiece)
        leftPiece->setEnable(!isHelmetTip);
    if (leftHelmetPiece)
        leftHelmetPiece->setEnable(isHelmetTip);
    if (leftXform)
        leftXform->setScl(isHelmetTip ? -1.0f : 1.0f);
    rootXform->setPos(panelAt(isHelmetTip));
}

bool eTipsWriter::speaksTag(const eString& messageName) const
{
    return messageName == "setText";
}

// The text is laid out before the panel is enabled, so the first animated frame has the new lines.
// The voice gets the tag itself, not the converted text.
void eTipsWriter::setText(const eString& t)
{
    text = theLang.convert(isVoiced, t);
    if (isHelmetTip)
    {
        eStringW withPrefix = theLang.convert(eString("22"));
        withPrefix += text;
        text = withPrefix;
    }
    // The fields keep the tags, so that a key's name stays on one line; the
    // log says what they show.
    dprintf("  _textToDisplay%s\n", theInputMapper.nameButtons(text).toString().c_str());
    setupTextfields();
    if (isVoiced && speaking)
        speaking->say(t);
    if (rootXform)
        rootXform->setEnable(true);
}

// Cuts the text into lines, then centres each one and shifts the block down when there is a single
// line. Text beyond the third line is not shown.
void eTipsWriter::setupTextfields()
{
    eFont* font = theTextFont.get();
    eStringW r = text;
    eStringW lines[3];
    int c = 0;
    for (int j = 0; j < 3 && !r.isEmpty(); ++j)
    {
        // getTextLine takes the line off the front of r, which moves the loop on. Without a font
        // the whole text becomes one line and r is emptied by hand to end the loop.
        lines[j] = font ? font->getTextLine(r, 120.0f, 120.0f, 1.0f, false, nullptr) : r;
        if (!font)
            r.empty();
        ++c;
    }
    // Capped at 2 because it sets the vertical start: one line starts at -21.25, two or three at
    // -40. The loop below runs to n inclusive, so it writes a third line if there is one and
    // otherwise blanks the field after the last line.
    const int n = c < 2 ? c : 2;
    const float y0 = 18.75f * float(2 - n) - 40.0f;
    for (int j = 0; j <= n; ++j)
    {
        eTextField* f = textFields[j].get();
        if (!f)
            continue;
        const float w = font ? font->getTextScreenWidth(lines[j].c_str(), 1.0f) : 0.0f;
        // Half the unused width goes to the left of the line: one 300 units wide starts at -245 +
        // 100 = -145.
        f->originX = -245.0f + 0.5f * (panelWidth - w);
        f->originY = y0 + 25.0f * float(j);
        f->setText(lines[j].c_str(), false);
    }
    // Fields below the last line would keep an older hint's text.
    for (int j = n + 1; j < 3; ++j)
        if (textFields[j])
            textFields[j]->setText(u"", false);
}

void eTipsWriter::update(eAnimate*)
{
    if (!rootXform || !rootXform->isEnabled())
        return;
    eScene* scene = eScene::current();
    // Time comes from the current scene's clock, not the argument; without a scene the animation
    // stands still.
    const float d = scene ? scene->getAnimate()->getDelta() : 0.0f;
    if (animState == 1)
    {
        animTime += d;
        if (animTime >= kOpenFrames)
        {
            animTime = kOpenFrames;
            animState = 0;
        }
        rootXform->setScl(openScale(animTime));
    }
    else if (animState == 2)
    {
        animTime -= d;
        if (animTime <= 0.0f)
        {
            animTime = 0.0f;
            animState = 0;
            rootXform->setVisible(false);
            // Once disabled, the panel is skipped by update until the next setText.
            disableNow(rootXform.get());
        }
        rootXform->setScl(openScale(animTime));
    }
}

int eTipsWriter::getStatus(const eString& name, eObject* argument)
{
    if (name == "isWorking")
        return speaking && speaking->isSpeaking() ? 1 : 0;
    if (name == "isTipVisible")
    {
        // True from show until the close has finished, so a shrinking panel still counts as
        // visible.
        const bool v = rootXform && rootXform->isVisible();
        dprintf("isTipVisible %d\n", v ? 1 : 0);
        return v ? 1 : 0;
    }
    return Gadget::getStatus(name, argument);
}

// Hides the panel at once, without the closing animation, and drops any opening or closing under
// way.
void eTipsWriter::restart()
{
    Gadget::restart();
    if (rootXform)
    {
        rootXform->setVisible(false);
        rootXform->setScl(0.0f);
        disableNow(rootXform.get());
    }
    animState = 0;
    animTime = 0.0f;
}
