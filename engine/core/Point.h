// Points and vectors of two, three and four floats. Plain values: no virtual
// functions, copied freely, stored inline and archived field by field by their
// holders. The world is z-up.
#pragma once

#include <iosfwd>

class ePoint2
{
public:
    float x, y;

    ePoint2() = default;
    constexpr ePoint2(float x_, float y_) : x(x_), y(y_) {}

    void set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }

    ePoint2 operator+(const ePoint2& p) const { return ePoint2(x + p.x, y + p.y); }
    // Component by component.
    ePoint2 operator*(const ePoint2& p) const { return ePoint2(x * p.x, y * p.y); }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

class ePoint3
{
public:
    float x, y, z;

    ePoint3() = default;
    constexpr explicit ePoint3(float s) : x(s), y(s), z(s) {}
    constexpr ePoint3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    ePoint3 operator+(const ePoint3& p) const { return ePoint3(x + p.x, y + p.y, z + p.z); }
    ePoint3 operator-(const ePoint3& p) const { return ePoint3(x - p.x, y - p.y, z - p.z); }
    ePoint3 operator-() const { return ePoint3(-x, -y, -z); }
    ePoint3& operator+=(const ePoint3& p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    ePoint3& operator-=(const ePoint3& p)
    {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    ePoint3 operator*(float s) const { return ePoint3(x * s, y * s, z * s); }
    ePoint3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Division multiplies by the reciprocal of the divisor.
    ePoint3 operator/(float s) const { return *this * (1.0f / s); }
    ePoint3& operator/=(float s) { return *this *= 1.0f / s; }

    // The dot product.
    float operator%(const ePoint3& p) const { return x * p.x + y * p.y + z * p.z; }

    // The squared length.
    float norm() const { return x * x + y * y + z * z; }
    float length() const;
    // A copy of unit length; a vector of norm exactly 0 comes back unchanged.
    ePoint3 normalize() const;
    // The same, in place.
    void unify() { *this = normalize(); }

    // True when no component differs by more than eps.
    bool equals(const ePoint3& p, float eps) const;

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    operator float*() { return &x; }
    operator const float*() const { return &x; }
};

class ePoint4
{
public:
    float x, y, z, w;

    ePoint4() = default;
    constexpr ePoint4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // The squared length of the four components.
    float norm() const { return x * x + y * y + z * z + w * w; }
};

// "(x, y)" and "(x, y, z)".
std::ostream& operator<<(std::ostream& os, const ePoint2& p);
std::ostream& operator<<(std::ostream& os, const ePoint3& p);
