// The code generator: byte-exact layouts of the emission primitives and of
// statements, and compiled fixtures run in the interpreter.

#include "CompileSupport.h"

#include "script/runtime/ScriptArray.h"

TEST(CodeGenRun, Probe)
{
    CompiledScript c("actor A {\n"
                     "  int _r\n"
                     "  float _f\n"
                     "  void go() {\n"
                     "    int i = 0\n"
                     "    while (i < 10) { i++ }\n"
                     "    _r = i * 3 + 1\n"
                     "    _f = 1.5 * 2\n"
                     "  }\n"
                     "}\n");
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_EQ(c.intField("_r"), 31);
    EXPECT_EQ(c.floatField("_f"), 3.0f);
}
