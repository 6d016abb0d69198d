// The editable values after an actor's script path, over arbitrary text: a
// field of every editable kind, applied on the first pass and on a restart.
#include "FuzzSupport.h"

#include "engine/script/actor/Actor.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/classes/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eRef<Script> script = [] {
        eRef<Script> s(new Script());
        s->name = "Edited";
        const Type kinds[] = {T_INT, T_SHORT, T_BYTE, T_FLOAT, T_STR, T_BOOL};
        const char* names[] = {"i", "s", "b", "f", "t", "flag"};
        for (int k = 0; k < 6; ++k)
            s->addField(names[k], stdExtType(kinds[k]), Script::FIELD_EDITABLE, 0);
        s->addField("kept", stdExtType(T_INT), Script::FIELD_EDITABLE | Script::FIELD_SESSION, 0);
        s->addField("locked", stdExtType(T_INT), 0, 0);
        return s;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    eRef<Actor> actor(new Actor());
    actor->scriptPath = eString(("a.def?" + text.substr(0, text.find('\0'))).c_str());
    actor->setScript(script);
    fuzzRun([&] {
        actor->begin();
        actor->parseEditables(false);
    });
    actor->end();
    return 0;
}
