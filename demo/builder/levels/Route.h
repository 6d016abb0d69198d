// The demo disc's route ride ("levels/route", started by its folder): the
// riding level's slope and hero, a walker going round the looped route
// "ROUTE_01" (keys "#a" to "#e") with two lean bones, and a pony cart on an
// open route whose cart body ("+kon") turns to the route ahead.
#pragma once

class eDiscWriter;

// Writes the level's scene, settings and scripts; the horse's files are the
// riding level's.
void buildRouteLevel(eDiscWriter& disc);
