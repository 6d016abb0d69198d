// The info box shown by a scripted actor: the layout of its queue (texts,
// options, lines, an icon), choosing with the pointer, accepting, closing,
// and what its script hears.
#include "engine/ui/FramePictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStorage.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInfobox.h"
#include "engine/ui/UITextArea.h"

#include <cstring>

namespace
{
std::vector<std::string> theBoxEvents;

int logBoxEvent(eObject*, eMsg* msg)
{
    if (msg->name == "optionSelected" || msg->name == "accept" || msg->name == "closed")
        theBoxEvents.push_back(msg->name.c_str());
    return -1;
}

const char* const kBoxActor = "actor Box {\n"
                              "  gadget eUIInfobox box\n"
                              "}\n";

struct BoxWorld : ScreenWorld
{
    BoxWorld() : ScreenWorld(kBoxActor, false)
    {
        writeFramePictures(std::string(discGetRoot()) + "/media");
        begin();
        actor->addListener(nullptr, logBoxEvent, nullptr, nullptr);
        theBoxEvents.clear();
        step();
    }
    eUIInfobox* box() const { return gadget<eUIInfobox>(); }
    // Steps until the box reaches the state (at most two seconds).
    bool stepUntil(int state)
    {
        for (int i = 0; i < 120 && box()->getState() != state; ++i)
            step();
        return box()->getState() == state;
    }
    static std::string heard()
    {
        std::string s;
        for (const std::string& e : theBoxEvents)
            s += (s.empty() ? "" : " ") + e;
        theBoxEvents.clear();
        return s;
    }
    // The containers of the laid-out box, in layout order.
    std::vector<eUIArrayArea*> containers(const char* name) const
    {
        std::vector<eUIArrayArea*> out;
        eUIArrayArea* frame = box()->getFrame();
        for (int i = 0; i < frame->getNumCells(); ++i)
            if (eUINode* n = frame->getCell(i); n && n->getName() == name)
                out.push_back(static_cast<eUIArrayArea*>(n));
        return out;
    }
    float boxHeight() const { return box()->getFrame()->getMaxSpace().y; }
    // Opens a box of the text and the given extra entries; its height.
    float open(void (*fill)(eUIInfobox*))
    {
        box()->setText(eStringW("Some words"));
        if (fill)
            fill(box());
        step();
        return boxHeight();
    }
};

eUITextArea* textOf(eUIArrayArea* container)
{
    return static_cast<eUITextArea*>(container->getCell(0));
}
} // namespace

TEST(UIInfobox, ChoosingTheThirdOptionTellsTheScriptAfterTheFade)
{
    BoxWorld w;
    eUIInfobox* b = w.box();
    b->setText(eStringW("Which one?"));
    EXPECT_EQ(b->addOption(eStringW("First"), true), 0);
    EXPECT_EQ(b->addOption(eStringW("Second"), false), 1);
    EXPECT_EQ(b->addOption(eStringW("Third"), true), 2);
    EXPECT_EQ(b->getState(), eUIInfobox::CLOSED);
    w.step();
    EXPECT_EQ(b->getState(), eUIInfobox::OPENING);
    EXPECT_EQ(b->getNumQueued(), 0);
    EXPECT_EQ(b->getOptionSelected(), -1);
    ASSERT_TRUE(w.stepUntil(eUIInfobox::OPEN));
    EXPECT_EQ(b->getHint()->_blend, 1.0f);

    // The disabled option keeps its index and its place, half faded, and
    // only the enabled ones are selectable.
    std::vector<eUIArrayArea*> options = w.containers("container for option");
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(textOf(options[1])->_blend, 0.5f);
    EXPECT_TRUE(options[1]->_pressedAction.isEmpty());
    EXPECT_EQ(std::string(options[2]->_pressedAction.c_str()), "option2");
    EXPECT_EQ(std::string(options[2]->_selectAction.c_str()), "selectionMovedTo2");
    EXPECT_EQ(b->getObservedNodes().count, 2);

    // Point at the third and press.
    eUIArrayArea* third = options[2];
    const ePoint2 corner = third->getLeftTopBasePlusMod();
    ScreenWorld::point(corner.x + 0.5f * third->getMaxSpace().x, corner.y + 0.5f * third->getMaxSpace().y);
    w.step();
    EXPECT_TRUE(third->_selected);
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, false);
    EXPECT_EQ(b->getState(), eUIInfobox::CLOSING);
    // The A button itself accepts the open box; the choice waits for the
    // fade.
    EXPECT_EQ(w.heard(), "accept");
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    EXPECT_EQ(w.heard(), "optionSelected closed");
    EXPECT_EQ(b->getOptionSelected(), 2);
}

TEST(UIInfobox, AcceptWithOneOptionOrNone)
{
    BoxWorld w;
    eUIInfobox* b = w.box();
    // One option: accept picks it at once, and the close repeats it.
    b->setText(eStringW("Go on?"));
    b->addOption(eStringW("Yes"), true);
    ASSERT_TRUE(w.stepUntil(eUIInfobox::OPEN));
    ScreenWorld::point(0.0f, 0.0f);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, false);
    EXPECT_EQ(w.heard(), "optionSelected accept");
    EXPECT_EQ(b->getOptionSelected(), 0);
    b->close();
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    EXPECT_EQ(w.heard(), "optionSelected closed");

    // Text only: accept, no option, no hint.
    b->setText(eStringW("Just so you know."));
    ASSERT_TRUE(w.stepUntil(eUIInfobox::OPEN));
    EXPECT_EQ(b->getHint()->_blend, 0.0f);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, false);
    EXPECT_EQ(w.heard(), "accept");
    b->close();
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    EXPECT_EQ(w.heard(), "closed");
    EXPECT_EQ(b->getOptionSelected(), -1);
}

TEST(UIInfobox, HeightAndPlaceFollowTheEntries)
{
    BoxWorld w;
    eUIInfobox* b = w.box();
    const float B = 24.0f;
    const float plain = w.open(nullptr);
    // A text-only box: the text's height and the border, bottomOffset above
    // the bottom.
    std::vector<eUIArrayArea*> texts = w.containers("container for text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(plain, textOf(texts[0])->getSpaceNeeded().y + B);
    EXPECT_FLOAT_EQ(b->getFrame()->getLocalPosition().y, ORTHO_H - 50.0f - plain);

    b->close();
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    const float oneLine = w.open([](eUIInfobox* x) { x->addLine(); });
    EXPECT_FLOAT_EQ(oneLine - plain, 15.0f + (15.0f - (12.0f + 2.5f)) - 3.0f);
    b->close();
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    const float twoLines = w.open([](eUIInfobox* x) {
        x->addLine();
        x->addLine();
    });
    EXPECT_FLOAT_EQ(twoLines - plain, 30.0f);

    // Centred: the bottom offset no longer counts.
    b->close();
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    b->verticallyCentered = true;
    b->bottomOffset = 200.0f;
    const float centred = w.open(nullptr);
    EXPECT_FLOAT_EQ(b->getFrame()->getLocalPosition().y, (ORTHO_H - centred) * 0.5f);

    // A box nearly as tall as the screen keeps its top in units.
    b->close();
    ASSERT_TRUE(w.stepUntil(eUIInfobox::CLOSED));
    b->verticallyCentered = false;
    b->bottomOffset = ORTHO_H - plain - 1.0f;
    w.open(nullptr);
    EXPECT_NEAR(b->getFrame()->getLocalPosition().y, 1.0f, 1e-3f);
}

TEST(UIInfobox, AnIconShiftsEveryEntryQueuedBeforeOrAfterIt)
{
    BoxWorld w;
    eUIInfobox* b = w.box();
    eRef<eTextureStorage> picture = new eTextureStorage();
    b->setText(eStringW("Before"));
    b->addIcon(picture.get(), 40.0f, 30.0f);
    b->addOption(eStringW("After"), true);
    // The storage may go before the layout: the entry holds it.
    picture = nullptr;
    w.step();
    std::vector<eUIArrayArea*> texts = w.containers("container for text");
    std::vector<eUIArrayArea*> options = w.containers("container for option");
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0]->getLocalPosition().x, 4.0f + 40.0f);
    EXPECT_FLOAT_EQ(options[0]->getLocalPosition().x, 4.0f + 40.0f);
    eUINode* icon = nullptr;
    for (int i = 0; i < b->getFrame()->getNumCells(); ++i)
        if (b->getFrame()->getCell(i)->getName() == "IB Icon")
            icon = b->getFrame()->getCell(i);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getLocalPosition().y, (b->getFrame()->getMaxSpace().y - 30.0f) * 0.5f);
}

TEST(UIInfobox, QueueEdges)
{
    BoxWorld w;
    eUIInfobox* b = w.box();
    // Nothing queued: the number has nowhere to go.
    b->pasteNumber(7);
    EXPECT_EQ(b->getNumQueued(), 0);
    b->addText(eStringW("Lap "));
    b->pasteNumber(12);
    EXPECT_EQ(b->getQueued(0).text.toString(), eString("Lap 12"));
    // Closing a closed box empties the queue and plays nothing.
    b->close();
    EXPECT_EQ(b->getNumQueued(), 0);
    EXPECT_EQ(b->getState(), eUIInfobox::CLOSED);
    EXPECT_EQ(b->getNumPlayedEffects(), 0);
    // An empty text only closes; indices restart with the next text.
    b->addOption(eStringW("x"), true);
    b->setText(eStringW());
    EXPECT_EQ(b->getNumQueued(), 0);
    b->setText(eStringW("Again"));
    EXPECT_EQ(b->addOption(eStringW("y"), true), 0);
    // Tooltips build nothing but keep their text.
    b->addTooltip(eStringW("tip"));
    w.step();
    EXPECT_EQ(b->getNumTooltips(), 1);
    EXPECT_EQ(w.containers("container for text").size(), 1u);
    // A place set on the open box moves its screen area, in shares of the
    // screen.
    b->setOnScreenPosition(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_FLOAT_EQ(b->getScreenArea()->getLocalPosition().x, 0.25f * ORTHO_W);
    EXPECT_FLOAT_EQ(b->getScreenArea()->getMaxSpace().y, 0.5f * ORTHO_H);
    // A restart closes at once and forgets the queue.
    b->addText(eStringW("waiting"));
    b->restart();
    EXPECT_EQ(b->getState(), eUIInfobox::CLOSED);
    EXPECT_EQ(b->getNumQueued(), 0);
    EXPECT_EQ(b->getHint()->_blend, 0.0f);
}

// A script names its pictures through texture storages it declares: the box
// shows the picture it was given and the icon beside the entries. Names stay
// inside the disc.
TEST(UIInfobox, AScriptShowsPicturesItNames)
{
    const char* const source = "actor Pictures {\n"
                               "  gadget eTextureStorage horse\n"
                               "  prop horse.textureName = \"ui/frame2/pattern.tga\"\n"
                               "  gadget eTextureStorage badge\n"
                               "  prop badge.textureName = \"ui/frame/colormask.tga\"\n"
                               "  gadget eUIInfobox box\n"
                               "  default state Showing {\n"
                               "    enter {\n"
                               "      box.addImage(horse, 48.0, 24.0)\n"
                               "      box.addIcon(badge, 20.0, 20.0)\n"
                               "    }\n"
                               "  }\n"
                               "}\n";
    ScreenWorld w(source, false);
    writeFramePictures(std::string(discGetRoot()) + "/media");
    w.begin();
    w.step(2);
    eUIInfobox* b = w.gadget<eUIInfobox>();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getFrame(), nullptr);
    std::string shown;
    for (int i = 0; i < b->getFrame()->getNumCells(); ++i)
    {
        eUINode* n = b->getFrame()->getCell(i);
        if (!n->instanceOf(&eUIImage::_TypeInfo))
            continue;
        eMaterial* m = static_cast<eUIImage*>(n)->getImage();
        eTexture* t = m ? m->getMap(0) : nullptr;
        if (t && t->getBitmap() && std::strstr(t->getBitmap()->getName().c_str(), "frame2/pattern"))
            shown += "picture ";
        if (t && t->getBitmap() && std::strstr(t->getBitmap()->getName().c_str(), "frame/colormask") &&
            n->getName() == "IB Icon")
            shown += "icon";
    }
    EXPECT_EQ(shown, "picture icon");

    // A name that leads out of the disc's folder is not opened, even where a
    // picture lies there: the storage stops with the loader's error.
    writeHudPicture(discGetRoot(), "secret", 8, 8);
    eRef<eTextureStorage> outside = new eTextureStorage();
    outside->textureName = "../secret.tga";
    EXPECT_FATAL(outside->begin(nullptr, nullptr), "'../secret.ebt': File not found.");
    EXPECT_EQ(outside->getMaterial(), nullptr);
}
