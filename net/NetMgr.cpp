#include "net/NetMgr.h"

eNetMgr theNetMgr;
