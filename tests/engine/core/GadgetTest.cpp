/*
 * Tests the Gadget base class through a small subclass, and the reader that feeds an XML text from
 * memory. Composed messages and fatal errors both end in the gadget's type and name.
 */
#include "engine/core/Gadget.h"
#include "engine/core/XmlFileReadCallBack.h"
#include "support/TestSupport.h"

#include <cstdarg>
#include <cstring>

namespace {
class TestGadget : public Gadget
{
public:
    // format() takes a va_list, so this wraps the variable arguments for it.
    eString composed(const char* fmt, ...)
    {
        va_list ap;
        va_start(ap, fmt);
        eString s = format(fmt, ap);
        va_end(ap);
        return s;
    }
};
} // namespace

TEST(Gadget, LifeAndReports)
{
    // Other gadgets may be alive already, so the test compares with this count and not with zero.
    int before = Gadget::_InstanceCount;
    {
        TestGadget g;
        EXPECT_EQ(Gadget::_InstanceCount, before + 1);
        g.setName("theThing");
        EXPECT_EQ(g.composed("bad %s %i", "value", 3), eString("bad value 3\n\ngadget: Gadget theThing"));
        EXPECT_FATAL(g.error("broken"), "broken\n\ngadget: Gadget theThing");
        EXPECT_FATAL(g.getStatus("isReady", nullptr), "Undefined status isReady");
        Actor* actor = reinterpret_cast<Actor*>(&g); // any address stands for an actor here
        g.begin(actor, nullptr);
        EXPECT_EQ(g.getActor(), actor);
        g.end(actor, nullptr);
        EXPECT_EQ(g.getActor(), nullptr);
        EXPECT_EQ(g.dispatch(1, nullptr), -1);
        EXPECT_FALSE(g.isSimulated());
        // A very long message is cut, not overrun.
        std::string big(4000, 'x');
        EXPECT_LE(g.composed("%s", big.c_str()).length(), 1023);
    }
    EXPECT_EQ(Gadget::_InstanceCount, before);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("Gadget")->UID, 0x20000u);
}

TEST(XmlFileReadCallBack, ReadsInOrderAndRefusesToRunPastTheEnd)
{
    eXmlFileReadCallBack f("doc.xml", "<a/>", 4);
    EXPECT_EQ(f.getSize(), 4);
    char buf[8] = {};
    EXPECT_EQ(f.read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "<a/");
    // Three of the four bytes are read, so two more don't fit. The refused read doesn't move the
    // position: the single byte left can still be read afterwards.
    EXPECT_FATAL(f.read(buf, 2), "doc.xml: reading failure at 3 (requested size is 2).");
    EXPECT_EQ(f.read(buf, 1), 1);
}
