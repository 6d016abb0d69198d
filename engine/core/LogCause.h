// setFatalCause: the system error that the next fatal report ends with
// ("because: [n] text"). A caller whose system call failed sets it just
// before its errorf; a report without one names no system error, since
// errno may still hold what an earlier, unrelated call left there. Kept
// apart from Log.h, which nearly every file includes, as only the few
// callers that report a failed system call need it.
#pragma once

void setFatalCause(int err);
