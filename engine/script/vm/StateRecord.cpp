/*
 * Defines the state record's destructor where Fnct's own header is included.
 */
#include "engine/script/vm/StateRecord.h"

#include "engine/script/vm/Fnct.h"

StateRecord::~StateRecord() = default;
