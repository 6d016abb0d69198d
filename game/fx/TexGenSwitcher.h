// eTexGenSwitcher: a group that draws its children with three texture
// coordinate generation planes, in the draw context's occlusion mode, which
// projects a texture over the children in world space. The load-time tree
// shading step makes one to project a shadow texture onto trees. The planes
// are not archived (the record is the group's); a new switcher's planes are
// all zero, which generate zero coordinates.
#pragma once

#include "engine/core/Point.h"
#include "engine/scene/Group.h"

class eTexGenSwitcher : public eGroup
{
    E_TYPE(eTexGenSwitcher)
public:
    eTexGenSwitcher();
    eTexGenSwitcher(eTexGenSwitcher& source, eCloner& cloner);
    ~eTexGenSwitcher() override;

    eObject* clone(eCloner& cloner) override;
    void outerDraw(eDrawContext* dc) override;

    void setTexGen(const ePoint4& p0, const ePoint4& p1, const ePoint4& p2);

    ePoint4 texGen0, texGen1, texGen2; // in model space
};

extern unsigned int eTexGenSwitcher_ClassID;
