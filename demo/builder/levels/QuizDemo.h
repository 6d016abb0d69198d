// The quizzes in the demo disc's talk level: the layouts of the quiz
// information panel ("ui/quiz/info.exui"), the quiz screen with its answers,
// clock and waiting icon ("ui/quiz/quiz.exui"), the notes book with its six
// pages ("ui/quiz/book.exui") and the quiz browser ("ui/quiz/browser.exui"),
// their pictures, and the signposts' script. The talk level places the
// three signposts; its hero holds the panel, the book and the browser, and
// its talker the quiz screen.
#pragma once

class eDiscWriter;
class eGroup;
class ePoint3;

void buildQuizDemo(eDiscWriter& disc);

// A signpost at `at`: a post and a board, with the script that gives one
// piece of the quiz's information when its icon is pressed.
void placeSignpost(eGroup* world, const char* name, const ePoint3& at);
