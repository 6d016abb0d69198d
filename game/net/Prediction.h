// Client input and prediction. A client plays its own player at once from
// its pad and records each frame's input as a move; when the server's state
// of that player arrives, the player is put back into it and the moves the
// server has not yet seen are replayed (ePrediction::apply). _IsReplay is
// true while that replay runs: gadgets below the network layer that must
// not act twice for one frame (the race countdown, screen effects, the
// head's glances) read it through the hook installed here.
#pragma once

class Actor;
struct eWireReader;
struct eWireWriter;

// The input of one player for one frame (16 bytes on the wire): six button
// bits (logical buttons 6, 7, 8, 9, 23, 24), the stick as s8 x 127, the
// selected weapon and the observer's direction.
struct eClInput
{
    unsigned char buttons = 0;
    signed char lx = 0, ly = 0;
    unsigned char weapon = 0;
    float dir[3] = {0, 0, 0};

    void write(eWireWriter& w) const;
    void read(eWireReader& r);
};

enum
{
    E_PREDICTION_RING = 128,
    // With this many moves or more waiting, a replay is abandoned.
    E_MAX_REPLAYED_MOVES = 8
};

struct eMove
{
    eClInput input;
    float time30 = 0.0f; // the end time of the frame that played it
    float dt30 = 0.0f;
};

class ePrediction
{
public:
    void clear() { tail = head = 0; }
    int length() const { return (head - tail + E_PREDICTION_RING) % E_PREDICTION_RING; }
    static int nextMove(int i) { return (i + 1) % E_PREDICTION_RING; }
    void record(const eClInput& input, float time30, float dt30);
    // Replays one move on the actor: the input to pad 1 and the client's
    // observer, the scene's clock set to the move's, one physics step.
    void apply(Actor* actor, const eClInput& input, float time30, float dt30);
    // Drops the moves before the server time T and replays the rest on the
    // actor (or abandons them when too many wait). The number replayed.
    int replay(Actor* actor, float T);

    eMove moves[E_PREDICTION_RING];
    int tail = 0;
    int head = 0;
    int replayedMoves = 0; // by the last replay
};

// The client's prediction, for the length of the program: the replay flag
// and the ring of moves (emptied by every restart).
struct PredictionState
{
    bool _IsReplay = false;
    ePrediction _prediction;
};
extern PredictionState g_prediction;

// Installs the flag's reader into the sound gadgets.
void installReplayFlag();
