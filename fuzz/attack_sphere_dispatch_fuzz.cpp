// The attack sphere's replicated tree contact as a peer sends it: a code and
// a value of any type reach dispatch with two forests known to the class;
// the contact is applied or ignored, never read out of the list.
#include "FuzzSupport.h"

#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "game/combat/melee/AttackSphere.h"
#include "engine/scene/Forest.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eRef<eForest> forests[2] = {new eForest(), new eForest()};
    static eRef<eAttackSphere> sphere = new eAttackSphere();
    fuzzRun([&] {
        if (eAttackSphere::_Forests.count == 0)
            for (auto& f : forests)
                eAttackSphere::_Forests.add(f.get());
        if (size < 5)
            return;
        int32_t code;
        std::memcpy(&code, data, 4);
        float xyz[3] = {};
        std::memcpy(xyz, data + 5, size - 5 < sizeof xyz ? size - 5 : sizeof xyz);
        eRef<eRefCounter> value;
        switch (data[4] % 4)
        {
        case 0:
            value = new eFloatTriple(ePoint3(xyz[0], xyz[1], xyz[2]));
            break;
        case 1:
            value = new eInt(code);
            break;
        case 2:
            value = new eFloat(xyz[0]);
            break;
        default:
            break; // no value
        }
        sphere->dispatch(code, value.get());
    });
    return 0;
}
