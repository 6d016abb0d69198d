#include "engine/Services.h"
#include "platform/save/save.h"
#include "support/TestSupport.h"

#include "engine/Services.h"

#include <cerrno>

namespace {
// Each test starts as a fresh program would, with no cause left in errno by a
// failure an earlier test made on purpose.
struct FreshErrno : ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { errno = 0; }
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshErrno);
    registerEngineServices();
    installThrowingFatalHandler();
    registerEngineServices();
    // No test writes into the user's save folder.
    saveSetRoot(makeTempDir("saves").c_str());
    return RUN_ALL_TESTS();
}
