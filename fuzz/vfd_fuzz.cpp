// Flow diagrams (".vfd") over arbitrary bytes: a diagram that loads is
// restarted, launched and run for a few frames with its events delivered,
// with a talking handler that answers every question.
// Seeds: the demo disc's diagrams and the fuzz seeds' own (fuzz/seeds.cpp).
#include "FuzzSupport.h"

#include "engine/core/NgEventSys.h"
#include "game/shell/NgNodes.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct Answers : eINgTalking
{
    int next = -2;
    int ask(eNgQuestion*) override { return next++ % 9 - 1; } // -1 to 7: out of range included
    void exit(eNgExit*) override {}
    void sendMessage(eNgExternalSend*) override {}
};
Answers s_answers;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eNgQuestion::_Talking = &s_answers;
        eNgExternalSend::_Talking = &s_answers;
        eRef<eNgInteraction> d = new eNgInteraction();
        if (d->loadXmlText("fuzz.vfd", data, size, nullptr))
        {
            d->restart();
            d->launch();
            for (int frame = 0; frame < 8; ++frame)
            {
                d->update(0.5f);
                theNgEventSys.update(0.0f);
            }
        }
        d = nullptr;
        theNgEventSys.clear();
    });
    return 0;
}
