// The factory's rows: which game class each "GameType" makes. A type without a
// row (and any value outside 1-9) gets no game; the frame works without one.
#include "games/GameLayer.h"

const std::vector<GameLayer::GameClass>& GameLayer::gameClasses()
{
    static const std::vector<GameClass> rows = {};
    return rows;
}
