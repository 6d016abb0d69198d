// The level "throwing": balls and thrown bodies in a yard with a pool.
#pragma once

class eDiscWriter;

void buildThrowingLevel(eDiscWriter& disc);
