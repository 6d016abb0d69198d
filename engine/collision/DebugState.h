// The collision module's debug counters, timings and switches.
#pragma once

// They live as long as the program: the debug plots read the counters and
// set them back to 0, and an option sets the switch at start-up.
struct CollisionDebugState
{
    int sortCalls = 0;        // sorts of an axis list's coordinates
    int swapCalls = 0;        // swaps of neighbouring axis-list coordinates
    int iterateColliders = 0; // calls of eIsectAction::iterateColliders
    int sphereTests = 0;      // sphere-against-sphere tests made by sphere queries
    // The character shape query's other counters: collider visits, meshes
    // and cylinder nodes tested.
    int shapeIterateColliders = 0;
    int shapeMeshTests = 0;
    int shapeCylinderTests = 0;
    float lastOdeTime = 0.0f; // seconds the last step of theOdeWorld took
    bool verboseMeshes = false; // prints each mesh converted for ODE by name
};
extern CollisionDebugState g_collisionDebug;
