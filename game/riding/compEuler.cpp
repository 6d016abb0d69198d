#include "game/riding/compEuler.h"

#include "engine/core/EulerAngles.h"
#include "engine/core/Matrix.h"

ePoint3 compEuler(eQuat q)
{
    // y first, then x, then z; static axes, odd parity, no repetition.
    eEulerAngles e(0x61);
    e.fromMatrix(eMatrix4(q));
    return ePoint3(e.x, e.y, e.z);
}
