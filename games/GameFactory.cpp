// The factory's rows: which game class each "GameType" makes. A type without a
// row (and any value outside 1-9) gets no game; the frame works without one.
#include "games/AutoChess.h"
#include "games/BalloonHit.h"
#include "games/BigGun.h"
#include "games/ClickAnswer.h"
#include "games/GameLayer.h"

const std::vector<GameLayer::GameClass>& GameLayer::gameClasses()
{
    static const std::vector<GameClass> rows = {
        {static_cast<int>(GameType::ClickAnswer), &makeGame<ClickAnswer>, &ClickAnswer::gameLayer},
        {static_cast<int>(GameType::BalloonHit), &makeGame<BalloonHit>, &BalloonHit::gameLayer},
        {static_cast<int>(GameType::AutoChess), &makeGame<AutoChess>, &AutoChess::gameLayer},
        {static_cast<int>(GameType::BigGun), &makeGame<BigGun>, &BigGun::gameLayer},
    };
    return rows;
}
