// The words of a run's pictures, in list order.
#include "convert/listorderwords.h"

#include <utility>

namespace glyphcaster {

ListOrderWords::ListOrderWords(std::function<bool()> stopped, std::function<void()> placeWaitingNow)
    : stopped_(std::move(stopped)), placeWaitingNow_(std::move(placeWaitingNow)) {}

void ListOrderWords::Say(int position, std::function<void()> word, std::function<void()> then) {
    words_.push_back({position, std::move(word), std::move(then)});
    // A placeholder at the front would hold this word back, so the results waiting for their group
    // are put in place first.
    if (!words_.front().word) placeWaitingNow_();
    SayWhatIsDue();
}

void ListOrderWords::AwaitPlacement(int position) {
    words_.push_back({position, {}, {}});
}

void ListOrderWords::Placed(int position, std::function<void()> word) {
    for (Word& waiting : words_) {
        // Only the first still-empty entry for that position is filled; a word with no such entry
        // is dropped.
        if (waiting.position == position && !waiting.word) {
            waiting.word = std::move(word);
            break;
        }
    }
    SayWhatIsDue();
}

void ListOrderWords::AfterEverythingSaid(std::function<void()> end) {
    afterAll_ = std::move(end);
    placeWaitingNow_();
    SayWhatIsDue();
}

void ListOrderWords::Clear() {
    words_.clear();
    afterAll_ = {};
    said_ = 0;
}

void ListOrderWords::SayWhatIsDue() {
    // Stops at the first entry still awaiting placement, so no later word is said out of list
    // order.
    while (!words_.empty() && words_.front().word && !stopped_()) {
        // Taken off the queue and counted in said_ before it runs.
        const Word due = std::move(words_.front());
        words_.pop_front();
        ++said_;
        due.word();
        if (due.then && !stopped_()) due.then();
    }
    // Exchanged for empty before the call, so end runs only once.
    if (words_.empty() && afterAll_ && !stopped_()) std::exchange(afterAll_, {})();
}

}  // namespace glyphcaster
