// A run's results written in list order, some written ahead of their turn, put in place in groups.
#include "convert/resultwriter.h"

#include "common/failure.h"
#include "common/offthread.h"

namespace glyphcaster {

// One picture's result in its turn, and what the turn's writing needs.
struct ResultWriter::Turn {
    ResultPlace place;
    BytesInPieces result;
    std::optional<Ahead> ahead;
    // Results written ahead that give their space back before this one is tried again.
    std::vector<AheadFile> givenBack;
    bool retried = false;
    std::function<bool()> stillWanted;
    std::function<void()> taken;
    std::function<void(const Outcome<void>&)> placed;
};

// A result written in its turn, waiting for its group to be put in place.
struct ResultWriter::Waiting {
    std::shared_ptr<UnplacedFile> file;
    std::function<bool()> stillWanted;
    std::function<void(const Outcome<void>&)> placed;
};

ResultWriter::ResultWriter(Writer writer, int picturesInFlight, GroupBounds bounds, bool writesHere,
                           QObject* parent)
    : QObject(parent),
      writer_(std::move(writer)),
      canWriteAhead_(!writer_),
      writesHere_(writesHere && writer_),
      bounds_(bounds) {
    aheadWriters_.SetMaxThreads(qMax(1, picturesInFlight));
    groupTimer_.setSingleShot(true);
    connect(&groupTimer_, &QTimer::timeout, this, &ResultWriter::PlaceWaitingNow);
}

ResultWriter::~ResultWriter() {
    WaitForWrites();
}

void ResultWriter::BeginRun() {
    writesAhead_ = canWriteAhead_;
    ahead_.clear();
    placedInRun_ = 0;
}

void ResultWriter::WriteAhead(int position, const ConversionOptions& choices,
                              const ResultPlace& place, BytesInPieces result) {
    if (!writesAhead_) return;
    auto promise = std::make_shared<std::promise<std::shared_ptr<UnplacedFile>>>();
    const bool started =
        aheadWriters_
            .Start([promise, result = std::move(result), place] {
                try {
                    promise->set_value(std::make_shared<UnplacedFile>(result, place));
                } catch (...) {
                    promise->set_value(nullptr);  // written in its turn, which tells why
                }
            })
            .has_value();
    if (started) ahead_[position] = Ahead{choices, place, promise->get_future().share()};
}

void ResultWriter::DropAhead(int position) {
    ahead_.erase(position);
}

void ResultWriter::DropAllAhead() {
    ahead_.clear();
}

void ResultWriter::Write(int position, const ConversionOptions& choices, const ResultPlace& place,
                         BytesInPieces result, std::function<bool()> stillWanted,
                         std::function<void()> taken,
                         std::function<void(const Outcome<void>&)> placed) {
    auto turn = std::make_shared<Turn>();
    turn->place = place;
    turn->result = std::move(result);
    turn->stillWanted = std::move(stillWanted);
    turn->taken = std::move(taken);
    turn->placed = std::move(placed);
    // Written ahead with the very choices of its turn, into the folder of its turn: only the name
    // may differ ("photo (2).txt").
    if (const auto found = ahead_.find(position); found != ahead_.end()) {
        if (found->second.choices == choices &&
            found->second.place.FolderPath() == place.FolderPath())
            turn->ahead = found->second;
        ahead_.erase(found);
    }
    Start(std::move(turn));
}

// The result written (or taken from what was written ahead) into the group, or, with a writer of
// its own, written whole: on the writing thread, or here when the writer writes here.
void ResultWriter::Start(std::shared_ptr<Turn> turn) {
    if (writesHere_) {
        const auto [staged, outOfSpace] = Stage(*turn);
        Staged(std::move(turn), staged, outOfSpace);
        return;
    }
    const bool started = RunThenDeliver(
        turns_, this, [this, turn] { return Stage(*turn); }, AlwaysWanted,
        [this, turn](const std::pair<Outcome<qint64>, bool>& answer) {
            Staged(turn, answer.first, answer.second);
        });
    if (!started) {
        const QString reason = turns_.failure();
        QMetaObject::invokeMethod(
            this, [this, turn, reason] { Staged(turn, Outcome<qint64>::Failed(reason), false); },
            Qt::QueuedConnection);
    }
}

// The result staged, with its size in bytes (-1 when written whole), and whether the disk had no
// space for it.
std::pair<Outcome<qint64>, bool> ResultWriter::Stage(Turn& turn) {
    for (auto& file : std::exchange(turn.givenBack, {}))
        if (const std::shared_ptr<UnplacedFile> dropped = file.get()) dropped->Drop();
    bool outOfSpace = false;
    const Outcome<qint64> staged = Attempt([&]() -> qint64 {
        try {
            if (writer_) {
                writer_(turn.result, turn.place);
                return -1;  // written whole: not in a group
            }
            std::shared_ptr<UnplacedFile> file;
            if (turn.ahead) file = turn.ahead->file.get();
            if (file) {
                file->Retarget(turn.place);
            } else {
                file = std::make_shared<UnplacedFile>(turn.result, turn.place);
            }
            group_.push_back(
                std::make_unique<Waiting>(Waiting{file, turn.stillWanted, turn.placed}));
            return file->size();
        } catch (const OutOfSpace&) {
            outOfSpace = true;
            throw;
        }
    });
    if (staged && staged.value() < 0) ++placedInRun_;
    return {staged, outOfSpace};
}

void ResultWriter::Staged(std::shared_ptr<Turn> turn, const Outcome<qint64>& staged,
                          bool outOfSpace) {
    if (!staged && outOfSpace && !turn->retried) {
        turn->givenBack = GiveBackAll();
        if (!turn->givenBack.empty()) {
            turn->retried = true;
            turn->ahead.reset();
            Start(std::move(turn));
            return;
        }
    }
    const bool inGroup = staged && staged.value() >= 0;
    if (inGroup) Joined(staged.value());
    if (!turn->stillWanted()) return;
    turn->taken();
    // Written whole, or failed: placed at once, which the caller tells after the earlier ones.
    if (!inGroup && turn->stillWanted())
        turn->placed(staged ? Outcome<void>() : Outcome<void>::Failed(staged.failure()));
}

void ResultWriter::Joined(qint64 bytes) {
    ++groupResults_;
    groupBytes_ += bytes;
    if (groupResults_ >= bounds_.results || groupBytes_ >= bounds_.bytes) {
        PlaceWaitingNow();
    } else if (!groupTimer_.isActive()) {
        groupTimer_.start(bounds_.milliseconds);
    }
}

void ResultWriter::PlaceWaitingNow() {
    groupTimer_.stop();
    groupResults_ = 0;
    groupBytes_ = 0;
    const bool started =
        turns_
            .Start([this] {
                std::vector<std::unique_ptr<Waiting>> group = std::exchange(group_, {});
                if (group.empty()) return;
                std::vector<UnplacedFile*> files;
                for (const auto& waiting : group) files.push_back(waiting->file.get());
                const std::vector<Outcome<void>> placed = PlaceTogether(files);
                for (std::size_t i = 0; i < group.size(); ++i) {
                    if (placed[i]) ++placedInRun_;
                    offthread::PostIfWanted(
                        this, group[i]->stillWanted,
                        [done = group[i]->placed, outcome = placed[i]] { done(outcome); });
                }
            })
            .has_value();
    // No thread: the results waiting are put in place by the next write, or at the end.
    if (!started) groupTimer_.start(bounds_.milliseconds);
}

// Every result written ahead, taken back, and no more written ahead in this run: the disk is
// nearly full, and each picture's result now waits for its own turn.
std::vector<ResultWriter::AheadFile> ResultWriter::GiveBackAll() {
    writesAhead_ = false;
    std::vector<AheadFile> files;
    for (auto& [position, ahead] : ahead_) files.push_back(ahead.file);
    ahead_.clear();
    return files;
}

int ResultWriter::WaitForWrites() {
    PlaceWaitingNow();
    turns_.WaitForDone();
    aheadWriters_.WaitForDone();
    return placedInRun_;
}

}  // namespace glyphcaster
