// The game data: every lecture's lesson file has a "Game" dictionary describing
// its one mini-game (which game, its layout, time limit, score, questions,
// answers, pictures, animations and sounds). GameManager reads it for the game
// frame and the games, loads the game's layout "Game<type><layout>.csb" and fills
// the layout's standard pictures. Nothing is kept: every accessor reads the open
// lecture's lesson file again, so the values are always the file's current ones.
//
// A missing lesson file or "Game" entry reads as an empty dictionary. A missing
// key, or one holding a value of another kind, reads as the accessor's default:
// 0, 0.0, an empty text, an empty list or an empty dictionary.
#pragma once

#include <string>
#include <vector>

#include "cocos2d.h"

class GameManager : public cocos2d::Ref {
public:
    // Created on first use, kept until the process ends.
    static GameManager* getInstance();
    virtual ~GameManager() = default;
    // Does nothing; true.
    virtual bool init();

    // The "Game" dictionary of the open lecture's lesson file.
    cocos2d::ValueMap getGameDict() const;
    // "GameType" (1-9 choose the game), "Time" (seconds, 0 or more), "QNum",
    // "QuestionType": numbers read as ints; a text, a list or a negative "Time"
    // give 0.
    int getGameType() const;
    int getTime() const;
    int getQuestionNum() const;
    int getQuestionType() const;
    // "Score" as a float divided by "QNum" as an int; 0 when "QNum" is below 1.
    float getScorePerQuestion() const;
    // "Animations"[role] and "Music"[role]: texts only, else "".
    std::string getAnimation(const std::string& role) const;
    std::string getMusic(const std::string& role) const;
    // Each entry of "Answers" as an int (an entry that is no number gives 0, which
    // no option's tag - 10000 equals); empty when "Answers" is no list.
    std::vector<int> getAnswers() const;
    // "Questions", "SelectImgs", "OperImgs", "ContImgs" as they are; empty when
    // the entry is no list. Entries are not checked: a picture named by an entry
    // that is no text is skipped by whoever shows it.
    cocos2d::ValueVector getQuestions() const;
    cocos2d::ValueVector getSelectImgs() const;
    cocos2d::ValueVector getOperImgs() const;
    cocos2d::ValueVector getContImgs() const;

    // "Game%d%d.csb" of "GameType" and "LayoutType".
    std::string getGameLayoutName() const;
    // That layout, loaded (not added), when the file exists; null otherwise, or
    // when it does not parse (the loader logs why).
    cocos2d::Node* loadGameLayout() const;
    // Fills the layout's standard pictures, in order: "BoardImage" with
    // "BoardImg", the "AniImg%d" family with "AniImgs", the "OperImg%d" family
    // with "OperImgs", then the title. A null layout does nothing.
    void initBoard(cocos2d::Node* layout) const;
    // Picture i of the list goes into the image view prefix + (i + 1), where that
    // exists, at the picture's size; where the picture could be opened the view
    // stops taking touches. Widgets past the list keep their pictures.
    void loadImageList(cocos2d::Node* layout, const std::string& prefix, const std::string& listKey) const;
    // "TitleText", when it is a text widget, shows "Title".
    void initTitle(cocos2d::Node* layout) const;

private:
    GameManager() = default;
};
