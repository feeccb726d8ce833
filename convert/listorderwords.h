#pragma once

#include <QtGlobal>
#include <deque>
#include <functional>

// Each picture's word of a run (written, skipped, failed) said in list order. Results are put in
// place in groups, after later pictures had their turns: a written picture's word waits for its
// placement, and every word after it waits with it.
namespace glyphcaster {

class ListOrderWords {
public:
    // stopped: nothing more is said (the run was aborted). placeWaitingNow: the results waiting
    // for their group are put in place at once, their words then given to Placed.
    ListOrderWords(std::function<bool()> stopped, std::function<void()> placeWaitingNow);

    // The word of the picture at position, said after every earlier picture's, and then (the
    // turn going on) once it is said. A word other than "written" comes in its picture's turn,
    // before the next picture's: the results waiting are put in place at once.
    void Say(int position, std::function<void()> word, std::function<void()> then);
    // The picture at position has its word once its result is put in place (Placed).
    void AwaitPlacement(int position);
    void Placed(int position, std::function<void()> word);
    // end, once every picture's word is said: the results still waiting are put in place now.
    void AfterEverythingSaid(std::function<void()> end);
    // A new run: nothing waits, nothing is said yet.
    void Clear();
    // The pictures whose word was said since Clear.
    int said() const { return said_; }

private:
    void SayWhatIsDue();

    struct Word {
        int position;
        std::function<void()> word;  // empty: waits for its result's placement
        std::function<void()> then;
    };
    std::function<bool()> stopped_;
    std::function<void()> placeWaitingNow_;
    std::deque<Word> words_;
    std::function<void()> afterAll_;
    int said_ = 0;
};

}  // namespace glyphcaster
