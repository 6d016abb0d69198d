// A number reaches every receiver in whatever form its sender chose: a float
// or int message from code, a boxed float or int as scripts send them, or a
// script Float gadget passed as the value. One table of senders through the
// helper itself and through receivers of several modules.
#include "core/Msg.h"
#include "core/Ref.h"
#include "fx/FullScreenEffect.h"
#include "scene/Environment.h"
#include "scene/Pivot.h"
#include "script/gadgets/ValueGadgets.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// The same number, 3, in every form a message carries one.
std::vector<std::pair<std::string, eRef<eMsg>>> threeInEveryForm(const char* name)
{
    eRef<Float> gadget = new Float();
    gadget->value = 3.0f;
    return {
        {"float message", new eFloatMsg(name, 3.0f)},
        {"int message", new eIntMsg(name, 3)},
        {"boxed float", new eRefMsg(name, new eFloat(3.0f))},
        {"boxed int", new eRefMsg(name, new eInt(3))},
        {"script Float", new eRefMsg(name, gadget.get())},
    };
}

struct Receiver
{
    const char* what;
    const char* message;
    // Makes the receiver, sends the message to it and answers the number it
    // took.
    std::function<float(eMsg*)> deliver;
};
} // namespace

TEST(MessageNumber, EveryFormThroughTheHelper)
{
    for (auto& [form, msg] : threeInEveryForm("n"))
    {
        float f = 0.0f;
        int i = 0;
        EXPECT_TRUE(eGetMessageNumber(msg.get(), f)) << form;
        EXPECT_EQ(f, 3.0f) << form;
        EXPECT_TRUE(eGetMessageInt(msg.get(), i)) << form;
        EXPECT_EQ(i, 3) << form;
    }
    // Nothing to read: the value is left alone.
    eRef<eMsg> none[] = {new eMsg("n"), new eRefMsg("n", nullptr), new eStringMsg("n", "3"),
                         new eRefMsg("n", new eFloatTriple())};
    for (auto& m : none)
    {
        float f = -1.0f;
        int i = -1;
        EXPECT_FALSE(eGetMessageNumber(m.get(), f));
        EXPECT_FALSE(eGetMessageInt(m.get(), i));
        EXPECT_EQ(f, -1.0f);
        EXPECT_EQ(i, -1);
    }
    // Ints beyond a float's precision stay exact as ints.
    eRef<eMsg> big = new eIntMsg("n", 16777217);
    int i = 0;
    ASSERT_TRUE(eGetMessageInt(big.get(), i));
    EXPECT_EQ(i, 16777217);
}

TEST(MessageNumber, EveryFormThroughTheReceivers)
{
    const Receiver receivers[] = {
        {"the script Float", "set",
         [](eMsg* m) {
             eRef<Float> f = new Float();
             f->vhandler(m);
             return f->value;
         }},
        {"a pivot", "setScl",
         [](eMsg* m) {
             eRef<ePivot> p = new ePivot();
             p->vhandler(m);
             return p->localSRP.scale;
         }},
        {"an environment", "setEmissiveColor",
         [](eMsg* m) {
             eRef<eEnvironment> e = new eEnvironment();
             e->vhandler(m);
             return e->emissive.x;
         }},
        {"the full-screen effect", "blendEffect",
         [](eMsg* m) {
             eRef<eFullScreenEffect> e = new eFullScreenEffect();
             e->vhandler(m);
             return e->blendDuration;
         }},
    };
    for (const Receiver& r : receivers)
        for (auto& [form, msg] : threeInEveryForm(r.message))
            EXPECT_EQ(r.deliver(msg.get()), 3.0f) << r.what << " from a " << form;
}
