#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/render/DrawContext.h"
#include "engine/render/MatrixStack.h"
#include "support/TestSupport.h"

namespace
{
void expectMatrix(const eMatrix4& m, const float (&want)[16])
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], want[i]) << "element " << i;
}
} // namespace

TEST(MatrixStack, PushScaleTranslatePop)
{
    eMatrixStack s;
    EXPECT_EQ(s.getDepth(), 0);
    EXPECT_FLOAT_EQ(s.getTopScale(), 1.0f);

    s.push();
    s.scale(2.0f);
    EXPECT_FLOAT_EQ(s.getTopScale(), 2.0f);
    s.translate(ePoint3(1, 2, 3));
    // The translation acts before the scale: the top's translation is 2 x v.
    EXPECT_FLOAT_EQ(s.getTop()[12], 2.0f);
    EXPECT_FLOAT_EQ(s.getTop()[13], 4.0f);
    EXPECT_FLOAT_EQ(s.getTop()[14], 6.0f);
    EXPECT_FLOAT_EQ(s.getTopScale(), 2.0f);
    s.pop();
    EXPECT_FLOAT_EQ(s.getTopScale(), 1.0f);
    EXPECT_FLOAT_EQ(s.getTop()[12], 0.0f);

    s.translate(ePoint3(1, 2, 3));
    const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    expectMatrix(s.getTop(), want);
}

TEST(MatrixStack, RotateLookAtAndView)
{
    eMatrixStack s;
    s.translate(ePoint3(5, 6, 7));
    const eMatrix4 before = s.getTop();
    s.rotate(eQuat(0, 0, 0, 1));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.getTop()[i], before[i]);

    // The stack's rotation elements: R[1] = 2xy - 2zw, R[4] = 2xy + 2zw.
    eMatrixStack r;
    const float h = 0.70710678f;
    r.rotate(eQuat(0, 0, h, h));
    EXPECT_NEAR(r.getTop()[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r.getTop()[4], 1.0f, 1e-6f);
    EXPECT_NEAR(r.getTop()[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r.getTop()[10], 1.0f, 1e-6f);

    // Eye at the target: z stays zero and unnormalised, the translation still
    // comes.
    eMatrixStack l;
    l.lookAt(ePoint3(1, 2, 3), ePoint3(1, 2, 3), ePoint3(0, 0, 1));
    EXPECT_EQ(l.getTop()[10], 0.0f);
    EXPECT_EQ(l.getTop()[15], 1.0f);

    // Looking down -y from (0, -10, 0) with z up: the eye's point goes to the
    // origin and the target lies on -z.
    eMatrixStack v;
    v.lookAt(ePoint3(0, -10, 0), ePoint3(0, 0, 0), ePoint3(0, 0, 1));
    ePoint3 p;
    v.getTop().xform43(p, ePoint3(0, 0, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, -10.0f, 1e-5f);

    // loadView copies the view entry's matrix and scale into the top.
    v.push();
    v.scale(3.0f);
    v.translate(ePoint3(9, 9, 9));
    v.loadView();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.getTop()[i], v.getView().matrix[i]);
    EXPECT_EQ(v.getTopScale(), v.getView().scale);
}

TEST(MatrixStack, OrthoValues)
{
    eMatrixStack s;
    s.ortho2D(0, 640, 480, 0);
    const eMatrix4& o = s.getTop();
    EXPECT_FLOAT_EQ(o[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(o[5], -2.0f / 480.0f);
    EXPECT_FLOAT_EQ(o[10], -0.001f);
    EXPECT_FLOAT_EQ(o[12], -1.0f);
    EXPECT_FLOAT_EQ(o[13], 1.0f);
    EXPECT_FLOAT_EQ(o[14], 0.0f);
    EXPECT_FLOAT_EQ(o[15], 1.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11})
        EXPECT_EQ(o[i], 0.0f) << "element " << i;
    EXPECT_FLOAT_EQ(s.getTopScale(), 1.0f);
}

TEST(MatrixStack, BalanceAndBounds)
{
    eMatrixStack s;
    s.begin();
    s.push();
    EXPECT_FATAL(s.end(), "eMatrixStack::end(): stack is not empty.");
    s.pop();
    EXPECT_FATAL(s.end(), "<no fatal error>");

    // 63 pushes fill the 64 entries; the next is refused before it writes.
    for (int i = 0; i < 63; ++i)
        s.push();
    EXPECT_EQ(s.getDepth(), 63);
    EXPECT_FATAL(s.push(), "eMatrixStack::push(): stack overflow (64 entries).");
    EXPECT_EQ(s.getDepth(), 63);
    for (int i = 0; i < 63; ++i)
        s.pop();
    EXPECT_FATAL(s.pop(), "eMatrixStack::pop(): stack underflow.");
    EXPECT_EQ(s.getDepth(), 0);
}
