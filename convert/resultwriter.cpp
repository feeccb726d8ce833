// A run's results written in list order, some written ahead of their turn and put in place in it.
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
    std::function<void(const Outcome<void>&)> done;
};

ResultWriter::ResultWriter(Writer writer, int picturesInFlight, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), canWriteAhead_(!writer_) {
    if (!writer_)
        writer_ = [](const BytesInPieces& result, const ResultPlace& place) {
            WriteFileInPieces(result, place);
        };
    aheadWriters_.SetMaxThreads(qMax(1, picturesInFlight));
}

ResultWriter::~ResultWriter() {
    WaitForWrites();
}

void ResultWriter::BeginRun() {
    writesAhead_ = canWriteAhead_;
    ahead_.clear();
}

void ResultWriter::WriteAhead(int position, const ConversionOptions& choices,
                              const ResultPlace& place, BytesInPieces result) {
    if (!writesAhead_) return;
    auto promise = std::make_shared<std::promise<std::shared_ptr<FileWrittenAhead>>>();
    const bool started =
        aheadWriters_
            .Start([promise, result = std::move(result), place] {
                try {
                    promise->set_value(std::make_shared<FileWrittenAhead>(result, place));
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
                         std::function<void(const Outcome<void>&)> done) {
    auto turn = std::make_shared<Turn>();
    turn->place = place;
    turn->result = std::move(result);
    turn->stillWanted = std::move(stillWanted);
    turn->done = std::move(done);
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

void ResultWriter::Start(std::shared_ptr<Turn> turn) {
    const bool started = RunThenDeliver(
        turns_, this,
        [turn, writer = writer_] {
            for (auto& file : std::exchange(turn->givenBack, {}))
                if (const std::shared_ptr<FileWrittenAhead> dropped = file.get()) dropped->Drop();
            bool outOfSpace = false;
            const Outcome<void> written = Attempt([&] {
                try {
                    if (turn->ahead) {
                        if (const std::shared_ptr<FileWrittenAhead> file =
                                turn->ahead->file.get()) {
                            file->PlaceAt(turn->place);
                            return;
                        }
                    }
                    writer(turn->result, turn->place);
                } catch (const OutOfSpace&) {
                    outOfSpace = true;
                    throw;
                }
            });
            return std::pair{written, outOfSpace};
        },
        [turn] { return turn->stillWanted(); },
        [this, turn](const std::pair<Outcome<void>, bool>& answer) {
            Finished(turn, answer.first, answer.second);
        });
    if (!started) {
        const QString reason = turns_.failure();
        QMetaObject::invokeMethod(
            this, [this, turn, reason] { Finished(turn, Outcome<void>::Failed(reason), false); },
            Qt::QueuedConnection);
    }
}

void ResultWriter::Finished(std::shared_ptr<Turn> turn, const Outcome<void>& written,
                            bool outOfSpace) {
    if (!written && outOfSpace && !turn->retried) {
        turn->givenBack = GiveBackAll();
        if (!turn->givenBack.empty()) {
            turn->retried = true;
            turn->ahead.reset();
            Start(std::move(turn));
            return;
        }
    }
    turn->done(written);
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

void ResultWriter::WaitForWrites() {
    turns_.WaitForDone();
    aheadWriters_.WaitForDone();
}

}  // namespace glyphcaster
