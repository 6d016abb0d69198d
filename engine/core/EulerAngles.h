// Euler angles of a rotation matrix for a chosen axis order. The order word
// packs the first, second and third axis (bits 0-1, 2-3, 4-5: 0 = x, 1 = y,
// 2 = z), odd parity (bit 6: all three angles negated at the end) and
// repetition of the first axis (bit 8).
#pragma once

class eMatrix4;
class ePoint3;
class eQuat;

class eEulerAngles
{
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;
    unsigned int order = 0;

    eEulerAngles() = default;
    explicit eEulerAngles(unsigned int orderWord) : order(orderWord) {}

    // Fills x, y and z from the rotation part of m (element m[4 * row + column])
    // for the axis order already in `order`.
    void fromMatrix(const eMatrix4& m);
};

// The angles about y (roll), x (pitch) and z (yaw) of q's matrix, each
// negated (the order word 0x61): the world is z-up with -y forward. q is
// the rotation Qy(-roll) (x) Qx(-pitch) (x) Qz(-yaw); at a pitch of +-90
// degrees yaw is 0 and the roll takes roll +- yaw.
ePoint3 computeEulerRPY(const eQuat& q);
