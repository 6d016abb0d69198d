/*
 * Forms display names by dropping a single underscore: "__x" gives "_x".
 */
#include "core/Property.h"

eString ePropDesc::getDisplayName() const
{
    if (name.startsWith("_"))
        return name.mid(1, name.length() - 1);
    return name;
}
