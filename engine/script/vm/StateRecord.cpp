#include "script/vm/StateRecord.h"

#include "script/vm/Fnct.h"

StateRecord::~StateRecord() = default;
