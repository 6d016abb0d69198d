// The grass scatter's command-line switch, kept apart from the class file's
// own keyword lines, which are no options of the game.
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/tools/GrassScatter.h"

bool eGrassScatter::_WriteRecords = false;

bool eGrassScatter::takeRecordsOption(eMsg* msg)
{
    if (!msg->equals("parseOption") || !msg->instanceOf(&eRefMsg::_TypeInfo))
        return false;
    eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
    if (!v || !v->instanceOf(&eString2::_TypeInfo) || static_cast<eString2*>(v)->value != "-scatterrecords")
        return false;
    _WriteRecords = true;
    return true;
}
