// The element screen over a bank of the test's own: unlock rules against the
// player's persistent floats, badges, pages and buttons, the bounds of its
// tables, and a preview rendered off screen that gives the actor back as it
// stood.
#include "CustomFixture.h"

#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"
#include "engine/app/FrameGlue.h"
#include "engine/app/RenderToBitmap.h"
#include "game/camera/Camera.h"
#include "game/custom/Customizator.h"
#include "game/custom/UICustomizator.h"
#include "game/custom/UICustomizatorMedia.h"
#include "game/custom/UITopCustomizator.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "platform/save/save.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/core/Cloner.h"
#include "engine/core/XmlSerializer.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Parts of `counts` public items each (part p's uids from 100 p), one
// private item after them; "jacket" (part 1) is previewed by a camera.
eRef<eCustomizationBank> dressBank(std::initializer_list<int> counts)
{
    // The part's number indexes this table, so counts may hold at most six entries.
    const char* names[] = {"hair", "jacket", "boots", "gloves", "hat", "scarf"};
    eRef<eCustomizationBank> bank(new eCustomizationBank());
    int p = 0;
    for (int n : counts)
    {
        eRef<eCustomizationPart> part(new eCustomizationPart());
        part->name = names[p];
        part->hasCamera = p == 1;
        eRef<eCustomizationGroup> group(new eCustomizationGroup());
        group->name = "G";
        // The loop takes one step more than n, and that last item is the private one. A count of
        // 12 for part 1 gives the public uids 100 to 111 and the private 112.
        for (int k = 0; k <= n; ++k)
        {
            eRef<eCustomizationPredef> c(new eCustomizationPredef());
            c->uid = 100 * p + k;
            c->name = ("i" + std::to_string(k)).c_str();
            c->isPrivate = k == n;
            group->predefs.add(c);
        }
        part->groups.add(group);
        bank->parts.add(part);
        ++p;
    }
    return bank;
}

// Writes one layout node as XML. The inner text goes inside the item, so nested calls build a tree
// from the leaves up.
std::string node(const std::string& type, const std::string& name, const std::string& inner = "")
{
    return "<item value=\"" + type + "\"><property name=\"_name\" type=\"string\" value=\"" + name + "\"/>" + inner +
           "</item>\n";
}
std::string cells(const std::string& items)
{
    return "<property name=\"_nodes\" type=\"objectRef[]\">" + items + "</property>";
}
std::string effects(std::initializer_list<const char*> names)
{
    // Every effect points to the layout's first root node, so a layout that uses this must have
    // one. The effects are told apart by name alone, which is what playing() looks for.
    std::string s = "<property name=\"_effects\" type=\"objectRef[]\">";
    for (const char* n : names)
        s += std::string("<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"") + n +
             "\"/><property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
             "<property name=\"_duration\" type=\"float\" value=\"1\"/></item>";
    return s + "</property>";
}
// The head opens the object element, and each layout built on it has to close that element at its
// end.
const char* const kHead = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n";

// A button: its first root node holds the picture (cell 1) and the five
// stars (cell 8), each star's image its fourth cell.
std::string buttonLayout()
{
    std::string star = cells(node("eUIImage", "a") + node("eUIImage", "b") + node("eUIImage", "c") +
                             node("eUIImage", "tint"));
    std::string stars;
    for (int k = 0; k < 5; ++k)
        stars += node("eUIArrayArea", "star" + std::to_string(k), star);
    std::string inner;
    // Eight images fill cells 0 to 7, so the stars that follow land in cell 8, where the badge
    // test reads them.
    for (int k = 0; k < 8; ++k)
        inner += node("eUIImage", k == 1 ? "picture" : "part" + std::to_string(k));
    inner += node("eUIArrayArea", "stars", cells(stars));
    return kHead + cells(node("eUIArrayArea", "face", cells(inner))) +
           effects({"hide", "setchosen", "show_price", "show_crown", "show_grad", "show_stars", "unlock"}) +
           "</object>\n";
}

std::string screenLayout(int templates)
{
    std::string buttons;
    // Templates stand 72 units apart, three to a row, whatever the page's own rows and columns
    // are: template 4 is at 72, 72.
    for (int k = 0; k < templates; ++k)
        buttons += "<item value=\"eUIXrefNode\"><property name=\"_name\" type=\"string\" value=\"t" +
                   std::to_string(k) + "\"/><property name=\"_leftTop\" type=\"float2\" value=\"" +
                   std::to_string(72 * (k % 3)) + "," + std::to_string(72 * (k / 3)) +
                   "\"/><property name=\"_asset\" type=\"objectRef\" value=\"ui/button.exui\"/></item>";
    return kHead + cells(node("eUIArrayArea", "page", "") + node("eUIArrayArea", "buttons", cells(buttons))) +
           effects({"onHideLeft", "onHideRight", "show"}) + "</object>\n";
}

int g_quadDraws = 0;

// The top menu: a row of two top buttons, then the panel of five element
// buttons and the OK button. `extraTop` more cells in the row, the last
// one named `lastName`.
std::string menuLayout(int extraTop = 0, const std::string& lastName = "panel4")
{
    // The row always starts with two cells. With extraTop 2 it becomes body, gear, spare0 and the
    // cell called lastName, four in all.
    std::string top = node("eUIImage", "body") + node("eUIImage", "gear");
    for (int k = 0; k < extraTop; ++k)
        top += node("eUIArrayArea", k + 1 == extraTop ? lastName : "spare" + std::to_string(k));
    std::string buttons;
    for (int k = 0; k < 5; ++k)
        buttons += "<item value=\"eUIXrefNode\"><property name=\"_name\" type=\"string\" value=\"e" +
                   std::to_string(k) + "\"/><property name=\"_asset\" type=\"objectRef\" value=\"ui/icon.exui\"/></item>";
    // Five element buttons and the OK button make the six panel buttons that the menu tests count.
    return kHead +
           cells(node("eUIArrayArea", "top", cells(top)) +
                 node("eUIArrayArea", "panel", cells(buttons + node("eUIImage", "okButton")))) +
           effects({"show", "show_top", "show_ok", "showok1", "showok5"}) + "</object>\n";
}

// A small flat quad straight ahead of the camera, in the opaque pass.
struct Quad : eNode
{
    explicit Quad(eGroup* parent)
    {
        flags = VISIBLE | ENABLED | ENABLED_ON_RESTART | D1;
        // The corners lie 3 units from the centre along two axes, about 4.24 away, so a radius of
        // 5 encloses the whole quad.
        setSphBound(eSphere(ePoint3(0, 10, 0), 5.0f));
        // The parent keeps the node from here on, which is why open() can create a Quad without
        // storing the pointer.
        attachTo(parent, -1);
    }
    void innerDraw(eDrawContext* dc) override
    {
        // Counted before the pass is tested, so the number is that of the calls to innerDraw, not
        // of the quads that were drawn.
        ++g_quadDraws;
        if (!(dc->passMask & D1))
            return;
        dc->applyModelviewTop();
        dc->setSimpleMaterial(eMaterial::TM_OPAQUE);
        // The strong red is what the preview test looks for in the middle of the rendered picture.
        glColor4ub(250, 10, 10, 255);
        glBegin(GFX_QUADS);
        glVertex3f(-3, 10, 3);
        glVertex3f(3, 10, 3);
        glVertex3f(3, 10, -3);
        glVertex3f(-3, 10, -3);
        glEnd();
    }
};

class ElementScreen : public testing::Test
{
protected:
    std::unique_ptr<ScreenWorld> world;
    // Both pointers belong to the world's actor and are good only while that world lives; after
    // world.reset() they must not be used until open() has set them again.
    eUICustomizator* screen = nullptr;
    eCustomizator* look = nullptr;
    eRef<eCamera> camera;
    eRef<eDrawContext> dc;
    // Taken before open() puts its own context in place, so TearDown can put the earlier one back.
    eDrawContext* previousDc = eDrawContext::_Current;
    std::string menu = menuLayout(); // the top menu's layout, when there is one
    std::string button = buttonLayout(); // the layout of a cell
    std::string dressScreen; // the screen's layout; empty: screenLayout of rows x columns templates
    float savedFloats[4] = {theGame.getPersistentFloat(161), theGame.getPersistentFloat(247),
                            theGame.getPersistentFloat(248), theGame.getPersistentFloat(8)};

    void TearDown() override
    {
        // The world goes first, so its gadgets end while the shared media and the draw context
        // still exist.
        world.reset();
        theUICustomizatorMedia.free();
        dc = nullptr;
        eDrawContext::_Current = previousDc;
        gleSetWindowSize(0, 0);
        theVisMask = 0xFFFFFFFFu;
        theGame.setPersistentFloat(161, savedFloats[0]);
        theGame.setPersistentFloat(247, savedFloats[1]);
        theGame.setPersistentFloat(248, savedFloats[2]);
    }
    // The screen on an actor dressed from a bank of parts with the given
    // item counts; rows x columns buttons a page.
    std::string open(std::initializer_list<int> counts, int rows = 3, int columns = 3, bool withCamera = true,
                     const char* mesh = nullptr, const char* savegameId = "")
    {
        // The manager keeps every bank it is given, so each call makes a folder name of its own,
        // such as characters/dress_test1, and never meets the bank of an earlier test.
        static int banks = 0;
        const std::string folder = "characters/dress_test" + std::to_string(++banks);
        theCustomisationManager.addBank(dressBank(counts).get(), eString(folder.c_str()));
        gfxInit();
        drawInit();
        dc = new eDrawContext();
        eDrawContext::_Current = dc.get();
        theUICustomizatorMedia.load();
        // The script is only compiled here. The mesh property, the layout files and the camera
        // must all be in place before world->begin() further down, because the gadgets look for
        // them then.
        world = std::make_unique<ScreenWorld>(
            "actor Dress {\n  gadget eCustomizator look\n  prop look.bankName = \"" + folder +
                "\"\n  prop look.savegameId = \"" + savegameId + "\"\n  gadget eUICustomizator screen\n  prop screen.useActorAsTarget = true\n"
                "  prop screen.buttonsPerRow = " + std::to_string(rows) + "\n  prop screen.buttonsPerColumn = " +
                std::to_string(columns) + "\n  prop screen.rootAssetFilename = \"ui/dress.exui\"\n" +
                (mesh ? "  gadget eUITopCustomizator menu\n  prop menu.rootAssetFilename = \"ui/menu.exui\"\n" : "") +
                "}\n",
            false);
        // A null mesh means no top menu. An empty one gives a menu whose model path is empty. Any
        // other is a folder name put before what follows the ten letters of "characters":
        // "CHARACTERS" gives CHARACTERS/dress_test1, the bank's own folder in other case.
        if (mesh)
        {
            // The dressed actor's model, as its script's misc section names it.
            const std::string path = *mesh ? mesh + folder.substr(10) : "";
            Property* p = new Property(short(Script::addString("mesh")));
            p->setStringValue(Script::addString(path.c_str()));
            world->compiled->script->properties.add(eRef<Property>(p));
            EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/menu.exui", menu));
            // One picture for each of the menu's five element buttons, in a folder named after the
            // bank's, such as ui/customizator/dress_test1.
            for (const char* part : {"hair", "jacket", "boots", "gloves", "hat"})
                writeHudPicture(std::string(discGetRoot()) + "/media",
                                "ui/customizator" + folder.substr(10) + "/" + part, 8, 8);
            EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/icon.exui",
                                      kHead + cells(node("eUIArrayArea", "face", cells(node("eUIImage", "icon")))) +
                                          "</object>\n"));
        }
        // A test that needs a special layout sets dressScreen before it calls open(); otherwise
        // there is one template for each button of a page.
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/dress.exui",
                                  dressScreen.empty() ? screenLayout(rows * columns) : dressScreen));
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/button.exui", button));
        if (withCamera)
        {
            // The camera is called "C_" and then the part's name, and jacket is the one part that
            // dressBank marks as having a camera.
            camera = new eCamera();
            camera->setName("C_jacket");
            camera->setTarget(new ePivot());
            camera->getTarget()->worldSRP.position = ePoint3(0, 10, 0);
            world->actor->attachChild(camera.get(), -1);
            // The quad sits at the camera's target, so a preview through this camera has something
            // to show.
            new Quad(world->actor);
        }
        std::string out;
        // The lambda stores the fatal text in out while printedBy collects the printed text, and
        // the sum is formed after both are done. The result is the printed text followed by the
        // fatal one, which reads "<no fatal error>" when begin went through.
        out = printedBy([&] { out = FATAL_TEXT(world->begin()); }) + out;
        screen = world->gadget<eUICustomizator>();
        look = world->gadget<eCustomizator>();
        return out;
    }
    // Runs an action as a button press would and throws away what it prints.
    void act(const std::string& a) { printedBy([&] { screen->processAction(eString(a.c_str())); }); }
    // The first root node of a cell's own layout, the node that carries the button's name, its
    // tooltip and the target of its effects.
    eUINode* face(int cell) { return screen->cells[cell]->getAsset()->getNode(0); }
    // True only when an effect of this name is in the cell's playing list and runs in the wanted
    // direction. The first entry with the name decides; an effect that is not in the list gives
    // false for both directions.
    bool playing(int cell, const char* effect, bool forward = true)
    {
        eUIAsset* a = screen->cells[cell]->getAsset();
        for (int i = 0; i < a->_playing.count; ++i)
            if (a->_playing[i].effect->getName() == effect)
                return (a->_playing[i].backward == 0) == forward;
        return false;
    }
    // The uid must be one the screen knows: findClothDataById gives -1 for others, and that would
    // index the table out of its range.
    void setRule(int uid, int rule) { screen->cloths[screen->findClothDataById(uid)].ruleIndex = rule; }
};
} // namespace

TEST_F(ElementScreen, UnlockRulesReadThePlayersFloats)
{
    open({2, 12, 3, 1, 3});
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getNumValues(), 38);
    EXPECT_EQ(std::string(screen->getIthName(2).c_str()), "RIDER * * ");
    EXPECT_EQ(std::string(screen->getIthName(36).c_str()), "COMPLETED_QUIZ");
    // Rule 2 wants a count of 2 in float 161, and the float is cut to its whole part: 2.9 counts
    // as 2 and unlocks, 1.9 counts as 1 and does not. In the same way 0.5 is still 0 for rule 37.
    // Rule 0 and the numbers outside the table, 99 and -3, lock nothing.
    struct Case
    {
        int rule, floatIndex;
        float value;
        bool available;
    } cases[] = {
        {2, 161, 2.0f, true},   {2, 161, 2.9f, true},  {2, 161, 1.9f, false}, {5, 161, 4.0f, false},
        {36, 247, 0.0f, false}, {36, 247, 1.0f, true}, {37, 248, 0.5f, false}, {37, 248, 1.0f, true},
        {0, 161, 0.0f, true},   {99, 161, 0.0f, true}, {-3, 161, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        setRule(103, c.rule);
        theGame.setPersistentFloat(c.floatIndex, c.value);
        bool available = false;
        printedBy([&] { available = screen->isClothAvailable(103); });
        EXPECT_EQ(available, c.available) << "rule " << c.rule << " at " << c.value;
    }
    // A uid that the screen does not know counts as locked.
    EXPECT_FALSE(screen->isClothAvailable(4242));
}

// A damaged or hand-edited save may hold a progress float no integer can:
// it saturates (far above unlocks, NaN and far below lock), with one warning.
TEST_F(ElementScreen, ProgressBeyondTheIntegersSaturates)
{
    open({2, 12, 3, 1, 3});
    ASSERT_NE(screen, nullptr);
    // Rule 2 needs two in float 161, so a saturated high value passes and a low one fails.
    setRule(103, 2);
    struct Case
    {
        float value;
        bool available;
    } cases[] = {
        {3.0e9f, true},     {1.0e30f, true}, {INFINITY, true}, {NAN, false}, {-3.0e9f, false},
        {-INFINITY, false}, {2.0f, true},
    };
    // The output of all the cases is joined, because the single warning has to be counted over the
    // whole run and not for each value.
    std::string printed;
    for (const Case& c : cases)
    {
        theGame.setPersistentFloat(161, c.value);
        // Starts as the opposite of the expected answer, so a call that never gave one could not
        // pass.
        bool available = !c.available;
        printed += printedBy([&] { available = screen->isClothAvailable(103); });
        EXPECT_EQ(available, c.available) << c.value;
    }
    // 3e+09 is the first value past the integers, so it is the one the warning names.
    EXPECT_NE(printed.find("persistent float 161 holds 3e+09"), std::string::npos) << printed;
    // The inner search finds the first warning and the outer one starts just behind it, so finding
    // nothing means that there was no second.
    EXPECT_EQ(printed.find("WARNING", printed.find("WARNING") + 1), std::string::npos) << "reported once";

    // The badge of a cell reads the same count.
    setRule(100, 2);
    theGame.setPersistentFloat(161, 1.0e30f);
    theUICustomizatorMedia.load();
    printedBy([&] { screen->showStarsOnButton(0); });
    EXPECT_EQ(std::string(face(0)->getTooltip().c_str()), "");
}

TEST_F(ElementScreen, LockedItemsShowTheirBadgeAndTooltip)
{
    open({2, 12, 3, 1, 3});
    // With the jackets selected, cells 0, 1 and 2 show uids 100, 101 and 102, which get one rule
    // of each kind: stars, quiz and completed game.
    printedBy([&] { screen->setSelectedElement(1); });
    setRule(100, 2);
    setRule(101, 36);
    setRule(102, 37);
    // 1.9 counts as one, still short of the two that rule 2 asks for.
    theGame.setPersistentFloat(161, 1.9f);
    theGame.setPersistentFloat(247, 0.0f);
    theGame.setPersistentFloat(248, 0.0f);
    theUICustomizatorMedia.load();
    for (int cell : {0, 1, 2})
        screen->showStarsOnButton(cell);
    EXPECT_EQ(std::string(face(0)->getTooltip().c_str()), "tooltip_rider");
    EXPECT_TRUE(playing(0, "show_stars"));
    eUIArrayArea* stars = static_cast<eUIArrayArea*>(static_cast<eUIArrayArea*>(face(0))->getCell(8));
    // Two stars are centred as a pair, 11 to either side, and share one height. The cells past the
    // needed number are blended out, as star 2 shows.
    EXPECT_EQ(stars->getCell(0)->getLocalPosition().x, -11.0f);
    EXPECT_EQ(stars->getCell(1)->getLocalPosition().x, 11.0f);
    EXPECT_EQ(stars->getCell(1)->getLocalPosition().y, 41.0f);
    EXPECT_EQ(stars->getCell(1)->getBlendMod(), 1.0f);
    EXPECT_EQ(stars->getCell(2)->getBlendMod(), 0.0f);
    eUIImage* tint = static_cast<eUIImage*>(static_cast<eUIArrayArea*>(stars->getCell(0))->getCell(3));
    // The tint is red, the shared media's colour for 161, the float that rule 2 reads.
    EXPECT_EQ(tint->getColor().x, 1.0f);
    EXPECT_EQ(tint->getColor().y, 0.0f);
    EXPECT_EQ(std::string(face(1)->getTooltip().c_str()), "tooltip_quiz_unlock");
    EXPECT_TRUE(playing(1, "show_grad"));
    EXPECT_EQ(std::string(face(2)->getTooltip().c_str()), "tooltip_game_unlock");
    EXPECT_TRUE(playing(2, "show_crown"));

    // Unlocked, the badges go and the tooltip is empty.
    theGame.setPersistentFloat(161, 2.0f);
    theGame.setPersistentFloat(247, 1.0f);
    for (int cell : {0, 1})
        screen->showStarsOnButton(cell);
    EXPECT_EQ(std::string(face(0)->getTooltip().c_str()), "");
    // Each badge leaves in its own way: the stars by playing "unlock", the quiz badge by playing
    // "show_grad" backward.
    EXPECT_TRUE(playing(0, "unlock"));
    EXPECT_EQ(std::string(face(1)->getTooltip().c_str()), "");
    EXPECT_TRUE(playing(1, "show_grad", false));
}

TEST_F(ElementScreen, PagesAndButtons)
{
    open({2, 12, 3, 1, 3});
    printedBy([&] { screen->setSelectedElement(1); });
    // The jacket part has 13 items, but the private one is not offered.
    EXPECT_EQ(screen->getNumButtonsForSelectedElement(), 12);
    // Two pages of buttons, each with a layout of its own named by its place.
    ASSERT_EQ(screen->cells.count, 18);
    EXPECT_NE(screen->cells[0]->getAsset(), screen->cells[9]->getAsset());
    EXPECT_EQ(std::string(face(9)->getName().c_str()), "button9");
    EXPECT_EQ(std::string(face(0)->getName().c_str()), "button0");
    // Cell 9 opens the second page, which lies one page width, three columns of 72, to the right
    // of the first.
    EXPECT_EQ(screen->cells[9]->getLocalPosition().x, 3 * 72.0f);
    EXPECT_TRUE(screen->rightArrowVisible);
    EXPECT_FALSE(screen->leftArrowVisible);
    // On the first page a scroll to the left is ignored.
    act("scrollLeft");
    EXPECT_EQ(screen->pageIndex, 0);
    act("scrollRight");
    EXPECT_EQ(screen->pageIndex, 1);
    EXPECT_FALSE(screen->rightArrowVisible);
    EXPECT_TRUE(screen->leftArrowVisible);
    // The range to render is 9 up to but not including 12: the three jackets left for the second
    // page.
    EXPECT_EQ(screen->renderStart, 9);
    EXPECT_EQ(screen->renderEnd, 12);
    // The arrows only decide what is shown: scrolling goes on to page M.
    act("scrollRight");
    act("scrollRight");
    EXPECT_EQ(screen->pageIndex, 3);
    // The page index stops at 3 and stays there however often the action comes.
    act("scrollRight");
    EXPECT_EQ(screen->pageIndex, 3);

    // Buttons past the items change nothing; a locked one neither.
    const int before = look->state.selection[1];
    // Items run from 0 to 11, so 12 is the first button without one, and 40 lies past the cells as
    // well.
    act("button12");
    act("button40");
    EXPECT_EQ(look->state.selection[1], before);
    // uid 105 sits on button 5, and a count of 0 does not meet rule 3.
    setRule(105, 3);
    theGame.setPersistentFloat(161, 0.0f);
    act("button5");
    EXPECT_EQ(look->state.selection[1], before);
    // The press is remembered even though the locked item is not put on.
    EXPECT_EQ(screen->lastPressedButton, 5);
    act("button7");
    // Button 7 on the jackets stands for uid 100 + 7.
    EXPECT_EQ(look->state.selection[1], 107);
    EXPECT_TRUE(playing(7, "setchosen"));
}

// The templates the layout places are the first page's cells themselves;
// every later cell is a copy of its template as read. Each cell equals a
// fresh copy of its template but for its name, its place and its rotating
// effect turned against the cell's own rotation: two pages of nine cells
// from nine templates, and from four (each used again within the page).
class CellTemplates : public ElementScreen
{
protected:
    // Opens the screen with the given number of templates and compares each of its 18 cells with a
    // copy built here by hand.
    void check(int templates)
    {
        // A button that swings, on templates tilted alternately either way.
        button.insert(button.rfind("</property>"),
                      "<item value=\"eUIRotateEffect\"><property name=\"_name\" type=\"string\" value=\"swing\"/>"
                      "<property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
                      "<property name=\"_endDegrees\" type=\"float\" value=\"-12\"/></item>");
        std::string layout = screenLayout(templates);
        const std::string placed = "value=\"ui/button.exui\"/>";
        // Each step moves past the text it found before inserting the tilt there, so the search
        // never meets the same template twice; k alternates the sign, 5 for even templates and -5
        // for odd ones.
        for (size_t at = 0, k = 0; (at = layout.find(placed, at)) != std::string::npos; ++k)
        {
            const std::string tilt = "<property name=\"_rotationDegrees\" type=\"float\" value=\"" +
                                     std::string(k % 2 ? "-5" : "5") + "\"/>";
            at += placed.size();
            layout.insert(at, tilt);
        }
        // Must be set before open(), which writes the layout to disc and begins the screen from
        // it.
        dressScreen = layout;
        open({2, 12, 3, 1, 3});
        ASSERT_EQ(screen->cells.count, 18);
        // The button layout is read on its own, so the comparison starts from an asset that the
        // screen has not renamed or turned.
        eRef<eUIAsset> read = eUIAsset::load("ui/button.exui", &eUIAsset::_TypeInfo);
        ASSERT_TRUE(read);
        for (int i = 0; i < 18; ++i)
        {
            SCOPED_TRACE(i);
            // The templates start again on every page. With four of them cell 13 is the fifth of
            // its page: 13 % 9 is 4, and 4 % 4 gives template 0.
            const int t = (i % 9) % templates;
            eUIXrefNode* cell = screen->cells[i].get();
            EXPECT_EQ(cell->_rotationDegrees, t % 2 ? -5.0f : 5.0f);
            // A reused template keeps its own column and only the page moves the cell: cell 13
            // with four templates stands at 0 + 216.
            EXPECT_EQ(cell->getLocalPosition().x, float(72 * (t % 3) + (i / 9) * 3 * 72));
            eCloner cloner;
            // A fresh clone for every cell, because the lines below change its name, its action
            // and its effect.
            eRef<eUIAsset> expected(cloner.clone(read));
            const std::string name = "button" + std::to_string(i);
            expected->getNode(0)->setName(name.c_str());
            expected->getNode(0)->_pressedAction = name.c_str();
            auto* swing =
                static_cast<eUIRotateEffect*>(expected->findAnyLevelEffectByType(&eUIRotateEffect::_TypeInfo));
            ASSERT_TRUE(swing);
            // The swing must end against the tilt: a cell at 5 keeps the -12 of the layout, a cell
            // at -5 gets 12.
            swing->_endDegrees = t % 2 ? 12.0f : -12.0f;
            // Comparing the serialised text covers every field that is written out, so a
            // difference beyond the three allowed for shows up as well.
            EXPECT_EQ(eXmlSerializer::toText(cell->getAsset()), eXmlSerializer::toText(expected.get()));
            // Equal text is not enough: two cells that shared one layout would also share the name
            // and the effects, so each pair must be distinct.
            for (int j = 0; j < i; ++j)
                EXPECT_NE(cell->getAsset(), screen->cells[j]->getAsset());
        }
    }
};

TEST_F(CellTemplates, NineTemplates)
{
    check(9);
}

TEST_F(CellTemplates, FourTemplatesUsedAgainWithinThePage)
{
    check(4);
}

TEST_F(ElementScreen, TablesAreBounded)
{
    // 20 boots are two too many; a bank of three parts asks for its last
    // one when the fifth is wanted.
    const std::string out = open({2, 12, 20});
    EXPECT_NE(out.find("Too many elements(20) for boots in "), std::string::npos) << out;
    EXPECT_NE(out.find(", 18 is max."), std::string::npos) << out;
    EXPECT_EQ(screen->selectedElement, 2);
    // The 20 boots are cut to 18, and the item states are cut with them.
    EXPECT_EQ(screen->getNumButtonsForSelectedElement(), 18);
    EXPECT_EQ(screen->itemStates.count, 18);
    // Button 17 is the last that still has an item, uid 200 + 17.
    act("button17");
    EXPECT_EQ(look->state.selection[2], 217);

    // Seven buttons a page: no preview slots.
    world.reset();
    // A second open() needs the old world gone first, and it sets screen and look anew.
    open({2, 12, 3, 1, 3}, 7, 1);
    printedBy([&] {
        screen->setSelectedElement(1);
        screen->show();
        screen->postTick();
    });
    // Seven buttons get no cell size, yet the tick still counts as one render and must get through
    // without any slot.
    EXPECT_EQ(screen->cellSize.x, 0.0f);
    EXPECT_EQ(screen->renderCounter, 1);
}

TEST_F(ElementScreen, AnElementWithoutCameraWarnsOncePerSelection)
{
    open({2, 12, 3, 1, 3});
    const std::string out = printedBy([&] {
        screen->setSelectedElement(0);
        screen->show();
        screen->postTick();
        screen->postTick();
    });
    // The first and the last place of the text are the same, so two ticks give no more than one
    // warning; the next check makes sure that there is one at all.
    EXPECT_EQ(out.find("No camera for hair"), out.rfind("No camera for hair")) << out;
    EXPECT_NE(out.find("No camera for hair"), std::string::npos) << out;
    EXPECT_NE(out.find("Customization part hair has field _requireCamera set on false"), std::string::npos) << out;
    EXPECT_EQ(screen->renderCounter, 0);
    // Without a picture the cell is covered by its "hide" effect, and no render is counted.
    EXPECT_TRUE(playing(0, "hide"));
}

TEST_F(ElementScreen, APreviewIsDrawnAndTheActorGivenBack)
{
    open({2, 12, 3, 1, 3});
    printedBy([&] { screen->setSelectedElement(1); });
    // The selection and the camera's place are noted here, because the preview changes the actor
    // for the picture and has to undo that before the tick returns.
    const int before = look->state.selection[1];
    const ePoint3 at = camera->getPos();
    printedBy([&] {
        screen->show();
        screen->postTick();
    });
    EXPECT_EQ(screen->renderCounter, 1);
    EXPECT_EQ(look->state.selection[1], before);
    EXPECT_EQ(camera->getPos().x, at.x);
    eBitmap* picture = theUICustomizatorMedia.getRenderToBitmapHelper()->getIthBitmap(0);
    picture->unload(); // back to linear order
    const eColor4ub middle = picture->getPixel(64, 64, false, false);
    const eColor4ub corner = picture->getPixel(2, 2, false, false);
    // One tick draws the scene once, for one cell.
    EXPECT_EQ(g_quadDraws, 1);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.g, 60);
    EXPECT_LT(corner.r, 100); // the clear colour around the actor
    // "hide" running backward uncovers the cell, now that its picture is there.
    EXPECT_TRUE(playing(0, "hide", false));

    // 301 transforms under the actor stop the preview.
    eArray<eNode*> found;
    // The empty prefix matches every name, so this finds all the transforms already under the
    // actor; the loop then adds only as many as are missing up to 301, one more than may be saved.
    collectNodesByNameStartsWith(found, world->actor, eString(""), &eTransform::_TypeInfo);
    for (int i = found.count; i < 301; ++i)
        world->actor->attachChild(new eTransform(), -1);
    // Asks for another preview, since the one above has been done.
    screen->renderPending = true;
    std::string fatal;
    printedBy([&] { fatal = FATAL_TEXT(screen->postTick()); });
    EXPECT_NE(fatal.find("Too many xforms to save: 301. (MAX_XFORMS = 300)."), std::string::npos) << fatal;
}

// --- The top menu ------------------------------------------------------------------------------------

TEST(TopMenu, IconFolderComesFromTheSettingOrTheModel)
{
    // A folder given in dir wins over the model. Without one the name is what follows "characters"
    // and a slash of either kind, in any case. A path that does not start that way, or has nothing
    // after it, is used whole.
    struct Case
    {
        const char *dir, *mesh, *folder;
    } cases[] = {
        {"", "CHARACTERS\\Girl_avatar", "Girl_avatar"},
        {"", "characters/Rivuz", "Rivuz"},
        {"horses", "CHARACTERS\\Girl_avatar", "horses"},
        {"", "props\\Saddle", "props\\Saddle"},
        {"", "characters", "characters"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(eUITopCustomizator::iconFolder(eString(c.dir), eString(c.mesh)).c_str()), c.folder)
            << c.dir << " " << c.mesh;
}

TEST_F(ElementScreen, TheMenuNamesItsElementButtonsAndStopsWithoutABank)
{
    // The mesh must lead to the bank that open() has just added, so a begin without a fatal stop
    // shows that upper case and the other form of the path are accepted.
    ASSERT_NE(open({2, 12, 3, 1, 3}, 3, 3, true, "CHARACTERS").find("<no fatal error>"), std::string::npos);
    eUITopCustomizator* menu = world->gadget<eUITopCustomizator>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->elementScreen, screen);
    ASSERT_EQ(menu->panelButtons.count, 6);
    // The buttons come from the layout as e0 to e4 and are renamed after the action each one
    // sends; the transition test sends "pressed1".
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(menu->panelButtons[i]->getName().c_str()), "pressed" + std::to_string(i));
    EXPECT_EQ(std::string(menu->panelButtons[5]->getName().c_str()), "okButton");

    world.reset();
    // An empty model path leads to no bank, and the menu stops instead of beginning without one.
    const std::string fatal = open({2, 12, 3, 1, 3}, 3, 3, true, "");
    EXPECT_NE(fatal.find("Customization Bank for asset '' not found."), std::string::npos) << fatal;
    world->begun = true; // the screens that did begin end with the actor
}

TEST_F(ElementScreen, TheMenuTakesOneTransitionAtATime)
{
    open({2, 12, 3, 1, 3}, 3, 3, true, "CHARACTERS");
    eUITopCustomizator* menu = world->gadget<eUITopCustomizator>();
    // "gear" leaves the top level and takes the element buttons out of view at once, while the
    // transition keeps the menu busy.
    printedBy([&] { menu->processAction("gear"); });
    EXPECT_TRUE(menu->busy);
    EXPECT_FALSE(menu->topLevel);
    EXPECT_EQ(menu->panelButtons[0]->_blend, 0.0f);
    // This action is dropped, not queued: the buttons stay hidden until "body" is sent again after
    // the transition has ended.
    printedBy([&] { menu->processAction("body"); }); // still busy
    EXPECT_EQ(menu->panelButtons[0]->_blend, 0.0f);
    // Enough steps for the layout's effects to run out, which ends the busy state.
    printedBy([&] { world->step(120); });
    EXPECT_FALSE(menu->busy);
    printedBy([&] { menu->processAction("body"); });
    EXPECT_EQ(menu->panelButtons[0]->_blend, 1.0f);
    printedBy([&] { world->step(120); });
    // An element button of the menu selects that element on the other screen and asks for new
    // previews there.
    printedBy([&] { menu->processAction("pressed1"); });
    EXPECT_EQ(screen->selectedElement, 1);
    EXPECT_TRUE(screen->renderPending);
}

TEST_F(ElementScreen, RandomOutfitsKeepWhatCannotChange)
{
    open({2, 12, 3, 1, 3}, 3, 3, true, "CHARACTERS");
    eUITopCustomizator* menu = world->gadget<eUITopCustomizator>();
    // At 0 the float fails rule 2, so setting that rule is enough to lock an item.
    theGame.setPersistentFloat(161, 0.0f);
    // Every jacket locked; of the boots only the one worn is usable.
    for (int uid = 100; uid < 112; ++uid)
        setRule(uid, 2);
    // The boots being worn keep their rule and stay usable, so the draw has one candidate, and
    // that is the one already on.
    const int boots = look->state.selection[2];
    for (int uid = 200; uid < 203; ++uid)
        if (uid != boots)
            setRule(uid, 2);
    const int jacket = look->state.selection[1];
    // The draw is random, so it is repeated: a part with nothing new to offer must keep its item
    // every time.
    for (int run = 0; run < 5; ++run)
    {
        printedBy([&] { menu->random(); });
        EXPECT_EQ(look->state.selection[1], jacket);
        EXPECT_EQ(look->state.selection[2], boots);
    }
    EXPECT_EQ(screen->selectedElement, 4);
    // The hats are all usable: the worn one is never drawn again.
    const int hat = look->state.selection[4];
    printedBy([&] { menu->random(); });
    // Three hats are public and the worn one is left out of the draw, so the result differs on
    // every run and one call is enough.
    EXPECT_NE(look->state.selection[4], hat);
}

TEST_F(ElementScreen, OkSavesTheLookWornNotTheLastPreview)
{
    const std::string savedRoot = saveGetRoot();
    // Holds a reference to the old card, so it is still there to be put back at the end.
    eRef<eMemoryCard> savedMC = theMC;
    // The test writes a real save, so it goes to a temporary folder and not to the usual root.
    saveSetRoot(makeTempDir("dress_saves").c_str());
    eRef<eMemoryCardWII> device = new eMemoryCardWII();
    // The menu saves through this global, and the load below reads through it, so both use the
    // card made here.
    theMC = device.get();
    printedBy([&] { device->init(); });
    device->setActiveProfile(0);
    // A look left under "My_Avatar" by another test would otherwise be what the actor begins with.
    theGame.buffers.clear();

    open({2, 12, 3, 1, 3}, 3, 3, true, "CHARACTERS", "My_Avatar");
    eUITopCustomizator* menu = world->gadget<eUITopCustomizator>();
    printedBy([&] { screen->setSelectedElement(1); });
    // The look that is worn from here on is uid 107, and it must reach the save although the
    // preview puts on another item.
    act("button7");
    printedBy([&] {
        screen->show();
        screen->postTick(); // dresses the actor with item 0 for its picture
        menu->saveGame();
    });
    // Emptied after the save, so the selection found below can only have come from the loaded
    // slot.
    theGame.buffers.clear();
    bool loaded = false;
    printedBy([&] { loaded = theMC->loadSlotAndDeserialize(0); });
    ASSERT_TRUE(loaded);
    int selection[CUSTOMIZATION_SELECTION_SIZE];
    ASSERT_TRUE(eCustomizator::loadSelection(eString("My_Avatar"), selection));
    EXPECT_EQ(selection[1], 107);

    // The world ends before the card and the save root go back, so its gadgets finish with the
    // same card they began with.
    world.reset();
    theGame.newGame();
    theMC = savedMC;
    saveSetRoot(savedRoot.c_str());
}

// A menu whose first row holds more than three cells draws its "panel4"
// through the menu (the moving button last); a row of three or fewer needs
// no "panel4", a longer row without it stops.
TEST_F(ElementScreen, TheMenusFourthPanelIsDrawnByTheMenu)
{
    struct Case
    {
        int extraTop;
        const char* lastName;
        bool drawnByMenu;
        const char* fatal;
    };
    // The row has two cells of its own, so extraTop 0, 1 and 2 give rows of two, three and four.
    // Only the fourth cell makes the menu look for "panel4": in the second case it exists but is
    // not handed to the menu, in the last it is wanted and missing.
    const Case cases[] = {
        {0, "panel4", false, nullptr},
        {1, "panel4", false, nullptr},
        {2, "panel4", true, nullptr},
        {2, "panel5", false, "eUINode panel4 not found"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.extraTop) + " " + c.lastName);
        // Ends the world of the previous case, before open() starts the next.
        world.reset();
        // open() writes this text to disc, so it has to be set first.
        menu = menuLayout(c.extraTop, c.lastName);
        const std::string out = open({2, 12, 3, 1, 3}, 3, 3, true, "CHARACTERS");
        if (c.fatal)
        {
            EXPECT_NE(out.find(c.fatal), std::string::npos) << out;
            world->begun = true;
            continue;
        }
        ASSERT_NE(out.find("<no fatal error>"), std::string::npos) << out;
        eUITopCustomizator* top = world->gadget<eUITopCustomizator>();
        // The lower panel is drawn through the menu in every case; the row's length matters only
        // for "panel4".
        EXPECT_EQ(top->panel->_customDrawChildren, top);
        if (c.extraTop > 0)
        {
            // The row is the first root node of the menu's layout, and the cell in question is its
            // last.
            eUINode* last = top->getRootAsset()->getNode(0);
            auto* row = static_cast<eUIArrayArea*>(last);
            auto* cell = static_cast<eUIArrayArea*>(row->getCell(row->getNumCells() - 1));
            EXPECT_EQ(cell->_customDrawChildren, c.drawnByMenu ? top : nullptr);
        }
    }
}

// A bank holding more visible items than the table takes: the first 128
// are offered, the rest never, and that is said once.
TEST_F(ElementScreen, ItemsPastTheTableAreReportedOnceAndNeverOffered)
{
    const std::string out = open({2, 140});
    // Two hair items and 140 jackets make 142 public ones, 14 more than the 128 places.
    const size_t at = out.find("WARNING: eUICustomizator: 14 items of bank ");
    ASSERT_NE(at, std::string::npos) << out;
    const size_t end = out.find("do not fit the 128-item table and are not offered.", at);
    ASSERT_NE(end, std::string::npos) << out;
    // The search goes on behind the first report, so a second one would be found here.
    EXPECT_EQ(out.find("do not fit the", end + 1), std::string::npos) << out;
    EXPECT_EQ(screen->clothCount, 128);
    // The hair takes two places and leaves 126 for the jackets, uids 100 to 225. 226 is the first
    // without a place, and it is unknown to the screen just as the last one, 239, is.
    EXPECT_GE(screen->findClothDataById(100 + 125), 0);
    EXPECT_EQ(screen->findClothDataById(100 + 126), -1);
    EXPECT_EQ(screen->findClothDataById(100 + 139), -1);
}
