// Where a gadget sits in its actor's gadget array.
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "support/TestSupport.h"

// The type form takes the first instance, subclasses included; the pointer
// form the gadget itself. Without an actor, or without the gadget, -1.
TEST(GadgetIndex, ByTypeAndByGadget)
{
    eRef<Actor> a(new Actor());
    eRef<Gadget> timer(new Timer()), session(new SessionFloat()), plain(new Float()), stranger(new Float());
    for (Gadget* g : {timer.get(), session.get(), plain.get()})
        a->gadgets.add(eRef<Gadget>(g));

    EXPECT_EQ(findGadgetIndex(a.get(), &Float::_TypeInfo), 1);
    EXPECT_EQ(findGadgetIndex(a.get(), &SessionFloat::_TypeInfo), 1);
    EXPECT_EQ(findGadgetIndex(a.get(), &Gadget::_TypeInfo), 0);
    EXPECT_EQ(findGadgetIndex(a.get(), &Key::_TypeInfo), -1);
    EXPECT_EQ(findGadgetIndex(a.get(), plain.get()), 2);
    EXPECT_EQ(findGadgetIndex(a.get(), stranger.get()), -1);

    EXPECT_EQ(findGadgetIndex(nullptr, &Float::_TypeInfo), -1);
    EXPECT_EQ(findGadgetIndex(nullptr, plain.get()), -1);
    a->gadgets.empty();
}
