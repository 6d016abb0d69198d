// Bitmaps named in XML object files come through the engine's file handler,
// and so through the file system, which keeps them on the disc.
#include "engine/core/Factory.h"
#include "engine/app/FileHandlers.h"
#include "engine/core/FS.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/Property.h"
#include "engine/core/XmlDeserializer.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>

class tAPicture : public eRefCounter
{
    E_TYPE(tAPicture)
public:
    eRef<eBitmap> _bitmap;
};
static const ePropDesc s_pictureProps[] = {
    ePropDesc::field("_bitmap", PT_OBJECTREF, E_OFFSETOF(tAPicture, _bitmap), &eBitmap::_TypeInfo),
};
E_TYPE_IMPL(tAPicture, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_pictureProps,
            E_COUNTOF(s_pictureProps))

namespace {
eRef<eRefCounter> loadPicture(const char* bitmapName)
{
    std::string text = std::string("<p type=\"tAPicture\"><property name=\"_bitmap\" type=\"objectRef\" value=\"") +
                       bitmapName + "\"/></p>";
    return eXmlDeserializer::loadFromText("p.exui", text.data(), text.size(), &tAPicture::_TypeInfo);
}
} // namespace

TEST(FileHandlers, BitmapsInObjectFilesComeFromTheDisc)
{
    registerEngineFileHandlers();
    registerEngineFileHandlers();
    const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(&eBitmap::_TypeInfo);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->description, "Bitmap Files");
    EXPECT_STREQ(h->mask, "*.bmp;*.tga;*.dds;*.ifl");
    int handlers = 0;
    for (const eNgCustomFileHandler& r : theNgCustomFileMgr.handlers)
        handlers += r.type == &eBitmap::_TypeInfo;
    EXPECT_EQ(handlers, 1);

    // A disc of the demo disc's texture, with a copy of it just outside.
    std::string demo = binaryDir() + "/disc/media/textures/";
    const RestoreDiscRoot restoreRoot;
    std::string disc = makeTempDir("handlers");
    makeFolders(disc + "/media/textures");
    for (const char* ext : {".tga", ".ebt"})
    {
        std::filesystem::copy_file(demo + "checker" + ext, disc + "/media/textures/checker" + ext);
        std::filesystem::copy_file(demo + "checker" + ext, disc + "/outside" + ext);
    }
    discSetRoot(disc.c_str());
    eFS::shutdown();
    eRef<eRefCounter> p = loadPicture("textures/checker.tga");
    ASSERT_NE(p.get(), nullptr);
    eBitmap* b = static_cast<tAPicture*>(p.get())->_bitmap.get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 64);
    EXPECT_EQ((b->*(h->fileNameGetter))(), b->getName());
    // A name that climbs out of the disc's media folder is refused, though
    // the file is there.
    EXPECT_FATAL(loadPicture("../outside.tga"), "'../outside.ebt': File not found.");
    // The fatal error unwound the load's nesting count with it.
    EXPECT_EQ(eXmlDeserializer::_LoadFromXmlDepth, 0);
    theFactory.purge();
    eFS::shutdown();
}
