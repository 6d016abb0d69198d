// The demo disc's route ride ("levels/route", started by its folder): the
// riding level's slope, a walker going round the looped route "ROUTE_01"
// (keys "#a" to "#e") with two lean bones, a pony cart on an open route
// whose cart body ("+kon") turns to the route ahead, and the walking hero
// held to its narrow ledge "LEDGE_01" below a wall.
#pragma once

class eDiscWriter;

// Writes the level's scene, settings and scripts; the hero's block is the
// walking course's.
void buildRouteLevel(eDiscWriter& disc);
