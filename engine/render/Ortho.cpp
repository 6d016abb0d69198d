/*
 * Sets the 2-D screen's starting size to 448 high at 4:3.
 */
#include "engine/render/Ortho.h"

float ORTHO_H = 448.0f;
float ORTHO_W = 448.0f * (4.0f / 3.0f);
