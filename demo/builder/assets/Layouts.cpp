/*
 * Builds the loading screen, panel and menu layouts as objects and writes them as XML, and
 * generates the pictures they name. buildDemoLayouts registers the file handlers, writes the
 * pictures, then makes and writes the layouts. Picture nodes hold empty bitmaps with a name and
 * size, so pixels and layouts meet only through equal paths and sizes. The functions after
 * makeMenuLayout open the unnamed namespace's helpers to other builders. Paths are put in lower
 * case just as they are written, while objects keep the spelling they were given.
 */
#include "assets/Layouts.h"
#include "shared/DiscWriter.h"

#include "engine/app/FileHandlers.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/XmlSerializer.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A picture of w x h pixels coloured by fn(x, y).
template <class F>
eRef<eBitmap> generated(const char* name, int w, int h, F fn)
{
    // The name set below is also the path that writePicture later writes to, so it has to be
    // relative to the disc and end in the picture's extension.
    eRef<eBitmap> b = new eBitmap(w, h, eBitmap::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, fn(x, y));
    b->setName(name);
    return b;
}

// The disc keeps its file names in lower case, as the file system looks
// them up; layouts keep the names as the game asks for them.
std::filesystem::path lowerCaseName(const std::string& name)
{
    // Folders are lowered along with the file name, so "ui/loadingScreen.exui" is written as
    // "ui/loadingscreen.exui". Only the letters A to Z change; other bytes pass through.
    std::string s = name;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Clamps and then cuts the fraction off: -5 gives 0, 67.9 gives 67 and 300 gives 255. The clamp
// comes before the cast because converting a float outside the byte's range is undefined.
unsigned char channel(float v)
{
    return static_cast<unsigned char>(v < 0.0f ? 0 : v > 255.0f ? 255 : v);
}

// The TGA and, beside it, the archived form the game reads by default.
void writePicture(eDiscWriter& disc, eBitmap* picture)
{
    const std::string name = picture->getName().c_str();
    std::vector<unsigned char> tga = tgaEncode(picture);
    if (tga.empty())
        errorf("demo_builder: cannot encode %s.", name.c_str());
    disc.write(lowerCaseName(name), tga.data(), tga.size());
    // The archive is made from the encoded TGA read back, not from the picture passed in, so both
    // files describe the same decoded image.
    eRef<eBitmap> read = tgaParse(name.c_str(), tga.data(), unsigned(tga.size()));
    // The mode is a static of eBitmap, shared by all serialization. It is set for this one archive
    // and put back afterwards, or later pictures and layouts would be saved under it too.
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    // The archive is closed before its data and length are taken for the disc.
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    disc.write(lowerCaseName(name).replace_extension(".ebt"), ar.data(), size_t(ar.length()));
}

// A picture named in a layout: only its name is written.
eBitmap* named(const char* name, int w, int h)
{
    // No pixels are made. The size is set by hand because image() derives the node's size from the
    // bitmap, so it has to match the size of the generated picture, such as 128 by 64 for
    // loadingLevel.
    eBitmap* b = new eBitmap();
    b->setName(name);
    b->width = w;
    b->height = h;
    return b;
}

// The bitmap must not be null, since its size is read here. leftTop is a corner only with
// LEFT_TOP; with other alignments callers pass an offset, such as (0, -20) with CENTER for the
// level picture.
eUIImage* image(const char* name, eBitmap* bitmap, int alignment, const ePoint2& leftTop)
{
    eUIImage* i = new eUIImage();
    i->setName(name);
    i->_bitmap = bitmap;
    i->_size = ePoint2(float(bitmap->getWidth()), float(bitmap->getHeight()));
    i->setAlignment(alignment);
    i->setLocalPosition(leftTop);
    return i;
}

// Returns the same pointer with its own type, so an effect can be created, named and passed on in
// one expression. The bitmap helper of the same name is told apart by its number of arguments.
template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

// Each entry is a folder under ui/loading/loc/, and its index also sets the tint of that
// language's pictures, so reordering the list changes their colours.
const char* const kLanguages[] = {"en", "fr", "es", "de", "it"};

} // namespace

// The order of addCell calls is part of the layout: the background has to stay child 0 for the
// level, logo and caption to remain 1 to 3. Further cells belong after the spinner.
eUIAsset* makeLoadingScreenLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* root = new eUIArrayArea();
    root->setName("loadingScreen");
    // Hidden until "show_bg" fades it in, and again once "hide" has ended
    // and the screen restarts.
    root->setStartInvisible(true);
    eUIImage* background = image("background", named("ui/loading/background.tga", 8, 8), eUINode::LEFT_TOP,
                                 ePoint2(0.0f, 0.0f));
    background->setFitToMaxSpace(true);
    root->addCell(background);
    // Children 1 to 3 are the level picture, the logo and the caption, which
    // the loading screen replaces by the level's and the language's.
    eUIImage* level = image("level", named("ui/loading/loadingLevel.tga", 128, 64), eUINode::CENTER,
                            ePoint2(0.0f, -20.0f));
    // Doubles the 128 by 64 picture to 256 by 128 on screen.
    level->setScale(ePoint2(2.0f, 2.0f));
    root->addCell(level);
    eUIImage* logo = image("logo", named("ui/loading/loc/en/logo.tga", 128, 32), eUINode::TOP, ePoint2(0.0f, 24.0f));
    root->addCell(logo);
    eUIImage* caption = image("caption", named("ui/loading/loc/en/loading_text.tga", 128, 16), eUINode::BOTTOM,
                              ePoint2(0.0f, -40.0f));
    root->addCell(caption);
    eUIImage* spinner = image("spinner", named("ui/loading/spinner.tga", 16, 16), eUINode::RIGHT_BOTTOM,
                              ePoint2(-24.0f, -24.0f));
    // Its own space, so that it turns about its own centre.
    spinner->setMaxSpace(ePoint2(16.0f, 16.0f));
    root->addCell(spinner);
    a->addNode(root);

    // The spinner turns for as long as the level loads.
    eUILoopEffect* loading = named(new eUILoopEffect(), "loadingEffect");
    // Without ping-pong each round starts over instead of turning back, and as a round ends at 360
    // degrees the spinner keeps going one way.
    loading->setPingPong(false);
    eUIRotateEffect* turn = named(new eUIRotateEffect(), "turn");
    turn->setNode(spinner);
    turn->_endDegrees = 360.0f;
    loading->addEffect(turn);
    a->addEffect(loading);

    // Root starts invisible, so fading in the background alone would show nothing. The blend on
    // root brings back the whole screen, and "hide" below runs the same blend the other way.
    eUIParallelEffect* showBg = named(new eUIParallelEffect(), "show_bg");
    named(new eUIBlendEffect(showBg, root, 0.5f, 0.0f, 1.0f), "show_screen");
    named(new eUIBlendEffect(showBg, background, 0.5f, 0.0f, 1.0f), "show_backdrop");
    a->addEffect(showBg);
    eUIMoveEffect* showLogo =
        named(new eUIMoveEffect(nullptr, logo, 20.0f / 30.0f, ePoint2(0.0f, -60.0f), ePoint2(0.0f, 0.0f)),
              "show_logo");
    showLogo->setInterpolationType(eUISimpleEffect::EASE);
    a->addEffect(showLogo);

    eUIParallelEffect* show = named(new eUIParallelEffect(), "show");
    named(new eUIBlendEffect(show, level, 1.0f, 0.0f, 1.0f), "show_level");
    eUIResizeEffect* grow =
        named(new eUIResizeEffect(show, caption, 1.0f, ePoint2(0.5f, 0.5f), ePoint2(1.0f, 1.0f)), "grow_caption");
    grow->setInterpolationType(eUISimpleEffect::SINUSOID);
    a->addEffect(show);

    // The caption wipes in from the left, then rests.
    eUISerialEffect* anim = named(new eUISerialEffect(), "show_anim");
    eUICropEffect* wipe = named(new eUICropEffect(), "wipe_caption");
    wipe->setNode(caption);
    wipe->setDuration(20.0f);
    wipe->_start = ePoint4(0.0f, 1.0f, 0.0f, 0.0f);
    anim->addEffect(wipe);
    // A serial effect runs its children in the order they were added, so this pause has to be
    // created after the wipe. The parent argument adds it, which is why the pointer is dropped.
    new eUIEmptyEffect(anim, 1.0f / 3.0f);
    a->addEffect(anim);

    a->addEffect(named(new eUIBlendEffect(nullptr, root, 0.5f, 1.0f, 0.0f), "hide"));
    a->setFileName("ui/loadingScreen.exui");
    return a;
}

// Called twice in a run: buildDemoLayouts writes one copy, and makeMenuLayout embeds another. The
// menu refers to the panel by file, so the name set at the end must be the one the panel is
// written under.
eUIAsset* makePanelLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* panel = new eUIArrayArea();
    panel->setName("panel");
    panel->setMaxSpace(ePoint2(200.0f, 48.0f));
    eUIImage* frame = image("frame", named("ui/panel/frame.tga", 64, 16), eUINode::LEFT_TOP, ePoint2(0.0f, 0.0f));
    frame->setFitToMaxSpace(true);
    panel->addCell(frame);
    eUITextArea* label = new eUITextArea();
    label->setName("label");
    label->_tag = "MENU_START";
    label->setAlignment(eUINode::CENTER);
    label->setTextAlignment(eUITextArea::CENTER);
    label->_fontColor = ePoint4(0.1f, 0.1f, 0.2f, 1.0f);
    label->setFontSize(0.6f);
    panel->addCell(label);
    a->addNode(panel);
    eUIBlendEffect* pulse = named(new eUIBlendEffect(nullptr, frame, 0.5f, 1.0f, 0.6f), "pulse");
    pulse->setInterpolationType(eUISimpleEffect::LINEAR_PEAK);
    a->addEffect(pulse);
    a->setFileName("ui/panel.exui");
    return a;
}

eUIAsset* makeMenuLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* menu = new eUIArrayArea();
    menu->setName("menu");
    menu->setMaxSpace(ePoint2(320.0f, 240.0f));
    menu->setAlignment(eUINode::CENTER);
    // Both nodes below share this one panel and differ only in name, place, scale and action.
    eRef<eUIAsset> panel = makePanelLayout();
    const char* names[] = {"start", "options"};
    for (int i = 0; i < 2; ++i)
    {
        eUIXrefNode* x = new eUIXrefNode();
        x->setName(names[i]);
        x->setAsset(panel);
        x->setMaxSpace(ePoint2(200.0f, 48.0f));
        x->setAlignment(eUINode::TOP);
        // The first entry sits at y 40 in its own size and the second at y 120, scaled by 1.5.
        // That makes the second 300 by 72, which ends at 192 and still fits the menu's 320 by 240.
        x->setLocalPosition(ePoint2(0.0f, 40.0f + 80.0f * float(i)));
        x->setScale(ePoint2(1.0f + 0.5f * float(i), 1.0f + 0.5f * float(i)));
        x->_pressedAction = names[i];
        menu->addCell(x);
    }
    a->addNode(menu);
    eUIParallelEffect* show = named(new eUIParallelEffect(), "show");
    named(new eUIBlendEffect(show, menu, 0.5f, 0.0f, 1.0f), "fade");
    named(new eUIMoveEffect(show, menu, 0.5f, ePoint2(0.0f, 40.0f), ePoint2(0.0f, 0.0f)), "rise");
    a->addEffect(show);
    a->addEffect(named(new eUIBlendEffect(nullptr, menu, 0.5f, 1.0f, 0.0f), "hide"));
    a->setFileName("ui/menu.exui");
    return a;
}

// The template cannot be called from other sources, so this form takes a std::function instead.
// The picture exists only in memory until it is passed to writeLayoutPicture.
eRef<eBitmap> generatedPicture(const char* name, int w, int h, const std::function<eColor4ub(int, int)>& fn)
{
    return generated(name, w, h, fn);
}

void writeGeneratedPicture(eDiscWriter& disc, const char* name, int w, int h,
                           const std::function<eColor4ub(int, int)>& fn)
{
    eRef<eBitmap> p = generated(name, w, h, fn);
    writeLayoutPicture(disc, p.get());
}

// Gives the same bytes as channel(), for builders outside this source: 187.5 becomes 187.
unsigned char colourByte(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

eBitmap* namedPicture(const char* name, int w, int h)
{
    return named(name, w, h);
}

eUIImage* layoutImage(const char* name, eBitmap* bitmap, int alignment, const ePoint2& leftTop)
{
    return image(name, bitmap, alignment, leftTop);
}

// The layout goes into a reference held for this call only, so a caller that wants to use it
// afterwards needs a reference of its own. The asset must already have its file name, as the path
// comes from there.
void writeLayout(eDiscWriter& disc, eUIAsset* made)
{
    eRef<eUIAsset> layout = made;
    const std::string text = eXmlSerializer::toText(layout);
    disc.write(lowerCaseName(layout->getFileName().c_str()), text.data(), text.size());
}

void buildDemoLayouts(eDiscWriter& disc)
{
    // Layouts name pictures and other layouts by their files.
    registerEngineFileHandlers();
    menuRegistration();

    writePicture(disc, generated("ui/loading/background.tga", 8, 8, [](int, int y) {
                     return eColor4ub{20, 28, channel(60.0f + 8.0f * float(y)), 255};
                 }));
    writePicture(disc, generated("ui/loading/loadingLevel.tga", 128, 64, [](int x, int y) {
                     // Hills under a sky.
                     const float hill = 40.0f + 10.0f * std::sin(float(x) * 0.08f);
                     // The hill line swings between rows 30 and 50 of 64, and rows grow downwards,
                     // so larger y is ground.
                     if (float(y) > hill)
                         return eColor4ub{channel(40.0f + float(x) * 0.3f), 130, 50, 255};
                     return eColor4ub{120, channel(170.0f + float(y)), 235, 255};
                 }));
    writePicture(disc, generated("ui/loading/spinner.tga", 16, 16, [](int x, int y) {
                     // The arm is two columns wide through the middle. The opaque top row makes
                     // the two ends differ, so half a turn does not look like a whole one.
                     const bool arm = x >= 7 && x <= 8;
                     return eColor4ub{255, 230, 120, static_cast<unsigned char>(arm || y == 0 ? 255 : 0)};
                 }));
    for (size_t k = 0; k < sizeof kLanguages / sizeof kLanguages[0]; ++k)
    {
        const std::string folder = std::string("ui/loading/loc/") + kLanguages[k];
        // The tints run 60, 100, 140, 180 and 220. A sixth language would reach 260, which does
        // not fit a byte and would wrap round to 4.
        const unsigned char tint = static_cast<unsigned char>(60 + 40 * k);
        writePicture(disc, generated((folder + "/logo.tga").c_str(), 128, 32, [tint](int x, int y) {
                         const bool rim = y < 2 || y > 29 || x < 2 || x > 125;
                         return rim ? eColor4ub{250, 250, 250, 255}
                                    : eColor4ub{200, tint, channel(float(x) * 2.0f), 255};
                     }));
        writePicture(disc, generated((folder + "/loading_text.tga").c_str(), 128, 16, [tint](int x, int y) {
                         // Squares of 4 by 4 pixels alternate like a chessboard: (0, 0) is opaque,
                         // and (4, 0) has alpha 96.
                         const bool dot = (x / 4 + y / 4) % 2 == 0;
                         return eColor4ub{255, 255, tint, static_cast<unsigned char>(dot ? 255 : 96)};
                     }));
    }
    writePicture(disc, generated("ui/panel/frame.tga", 64, 16, [](int x, int y) {
                     const bool edge = y == 0 || y == 15 || x == 0 || x == 63;
                     return edge ? eColor4ub{60, 50, 30, 255} : eColor4ub{235, 220, 180, 230};
                 }));

    // The menu makes a panel of its own, so writing and releasing the one in this list does not
    // touch it.
    for (eUIAsset* made : {makeLoadingScreenLayout(), makePanelLayout(), makeMenuLayout()})
        writeLayout(disc, made);
}

// Expects a picture with real pixels, as generatedPicture returns; one from namedPicture has only
// a name and a size.
void writeLayoutPicture(eDiscWriter& disc, eBitmap* picture)
{
    writePicture(disc, picture);
}
