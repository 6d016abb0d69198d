// The state machine again, this time from source: the same tree as the
// hand-built fixture (a root, Walk by default with Idle by default and Run),
// compiled by the real driver, so the compiler's state tree, shift linking
// and generated blocks meet the runtime's enter, leave and shift order.

#include "engine/script/support/CompileSupport.h"

namespace
{
const char* const kRider = R"(actor Rider {
  int _trace
  int _updates
  enter { _trace = _trace * 10 + 1 }
  leave { _trace = _trace * 10 + 5 }
  default state Walk {
    enter { _trace = _trace * 10 + 2 }
    leave { _trace = _trace * 10 + 6 }
    update { _updates = _updates + 1 }
    default state Idle {
      enter { _trace = _trace * 10 + 3 IDLE_ENTER }
      leave { _trace = _trace * 10 + 7 IDLE_LEAVE }
      shift Run
    }
    state Run {
      enter { _trace = _trace * 10 + 4 }
      leave { _trace = _trace * 10 + 8 }
    }
  }
}
)";

std::string rider(const char* idleEnter = "", const char* idleLeave = "")
{
    std::string s = kRider;
    s.replace(s.find("IDLE_ENTER"), 10, idleEnter);
    s.replace(s.find("IDLE_LEAVE"), 10, idleLeave);
    return s;
}

struct Running
{
    eRef<Actor> actor = new Actor();
    explicit Running(Script* script)
    {
        actor->setName("rider");
        actor->setScript(script);
    }
    ~Running() { actor->end(); }
    std::string path() const
    {
        std::string p;
        for (int i = 0; i < actor->activeStateCount; ++i)
            p += std::string(i ? "/" : "") + actor->activeStates[i]->name.c_str();
        return p;
    }
};

class CompiledStates : public testing::Test
{
protected:
    void SetUp() override { Context::freeStaticData(); }
};
} // namespace

TEST_F(CompiledStates, EnterLeaveOrderAndPathThroughLaunchAndUpdates)
{
    CompiledScript c(rider());
    ASSERT_TRUE(c.ok()) << c.fatal;
    const int trace = c.field("_trace"), updates = c.field("_updates");
    Running r(c.script);
    r.actor->begin();
    EXPECT_EQ(r.path(), "Rider");
    EXPECT_EQ(r.actor->fields[trace].i, 0);

    r.actor->launch();
    EXPECT_EQ(r.path(), "Rider/Walk/Idle");
    EXPECT_EQ(r.actor->fields[trace].i, 123);

    r.actor->updatePivot(1.0f); // Idle's state code shifts to Run
    EXPECT_EQ(r.path(), "Rider/Walk/Run");
    EXPECT_EQ(r.actor->fields[trace].i, 12374);
    r.actor->updatePivot(1.0f);
    r.actor->updatePivot(1.0f);
    EXPECT_EQ(r.path(), "Rider/Walk/Run");
    EXPECT_EQ(r.actor->fields[trace].i, 12374);
    EXPECT_EQ(r.actor->fields[updates].i, 3);
}

// The runtime stops a yield in an enter or leave block; from source such a
// block never gets that far, the compiler refuses it.
TEST_F(CompiledStates, YieldInEnterOrLeaveBlockIsACompileError)
{
    for (auto [enter, leave] : {std::pair{"yield", ""}, std::pair{"", "yield"}})
    {
        CompiledScript c(rider(enter, leave));
        EXPECT_EQ(c.messages(),
                  std::vector<std::string>{"<yield> can be placed only inside stateCode or inside <latent> functions."});
    }
}
