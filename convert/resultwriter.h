#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "common/fileops.h"
#include "common/outcome.h"
#include "common/taskpool.h"
#include "convert/conversionoptions.h"

// The results of a run on their way to their files, in list order. Each result is written in its
// picture's turn, on a thread of its own, one after another (a slow disk never holds the
// window); a writer given that never waits (see writesHere) writes on the caller's thread. A
// picture ready before its turn may have its result written at once, ahead, as a file without a
// name in its folder; in the turn that file is taken, if the choices of the turn still give the
// same bytes in the same folder (else it is dropped, leaving nothing, and the result is written
// again).
//
// Results are put in place in groups: the group's files are synced together, then renamed in
// list order, then their folders synced once. A sync costs about the same for one small file as
// for many, so a run of small pictures is not paced by the disk's syncs; and whatever a crash
// leaves is still the list's first results, each complete.
//
// On a nearly full disk list order still counts: when a result finds no space, the results
// written ahead for later pictures give theirs back, are written again in their own turns, and
// nothing more is written ahead in the run; the result is then tried once more.
namespace glyphcaster {

// A group of results is put in place when the first of these is reached; waiting results are
// put in place sooner when the run ends or stops.
struct ResultGroupBounds {
    int results = 64;
    qint64 bytes = 32 << 20;
    int milliseconds = 50;
};

class ResultWriter : public QObject {
    Q_OBJECT
public:
    // Writes a result at a place; the default (empty) writes files with the safe writer. A writer
    // given here (standard output, a test's gate) is never written ahead with, and writes each
    // result whole in its turn.
    using Writer = std::function<void(const BytesInPieces& result, const ResultPlace& place)>;

    using GroupBounds = ResultGroupBounds;

    // writesHere: the writer given never waits long (a regular file, /dev/null) and writes on the
    // caller's thread, sparing each result two hand-offs between threads.
    ResultWriter(Writer writer, int picturesInFlight, GroupBounds bounds = {},
                 bool writesHere = false, QObject* parent = nullptr);
    ~ResultWriter() override;

    // A run begins: results may be written ahead again.
    void BeginRun();
    bool writesAhead() const { return writesAhead_; }

    // The result of the picture at position written ahead of its turn, with these choices.
    void WriteAhead(int position, const ConversionOptions& choices, const ResultPlace& place,
                    BytesInPieces result);
    // The picture at position is drawn again, prepared again or gone: what was written ahead for
    // it is dropped (it never had a name). All: every picture's.
    void DropAhead(int position);
    void DropAllAhead();

    // The picture's turn: its result taken from what was written ahead when it was written with
    // these very choices into this folder, or written now. taken() comes once it is written and
    // waits for its group (or failed): the turn may end. placed() comes once it has its name and
    // is synced, or with the failure; after taken, and in list order. Both come on this object's
    // thread, through its event queue, unless stillWanted() says otherwise then; with writesHere,
    // both come before Write returns (the caller must not be in the middle of what they do).
    void Write(int position, const ConversionOptions& choices, const ResultPlace& place,
               BytesInPieces result, std::function<bool()> stillWanted, std::function<void()> taken,
               std::function<void(const Outcome<void>& placed)> placed);
    // The results waiting for their group are put in place without waiting for its bounds.
    void PlaceWaitingNow();

    // Waits for the result being written, those written ahead and those waiting for their group
    // (put in place now). Returns how many results the run has put in place.
    int WaitForWrites();

private:
    using AheadFile = std::shared_future<std::shared_ptr<UnplacedFile>>;
    struct Ahead {
        ConversionOptions choices;
        ResultPlace place;
        AheadFile file;
    };
    struct Turn;
    struct Waiting;

    void Start(std::shared_ptr<Turn> turn);
    std::pair<Outcome<qint64>, bool> Stage(Turn& turn);
    void Staged(std::shared_ptr<Turn> turn, const Outcome<qint64>& staged, bool outOfSpace);
    void Joined(qint64 bytes);
    std::vector<AheadFile> GiveBackAll();

    Writer writer_;
    const bool canWriteAhead_;
    const bool writesHere_;
    const GroupBounds bounds_;
    bool writesAhead_ = false;
    std::map<int, Ahead> ahead_;  // by position
    // The group: results written in their turn and waiting to be put in place, in list order.
    // Touched by the writing thread alone; its size and bytes are counted on this object's.
    std::vector<std::unique_ptr<Waiting>> group_;
    int groupResults_ = 0;
    qint64 groupBytes_ = 0;
    QTimer groupTimer_;
    std::atomic<int> placedInRun_{0};
    TaskPool turns_{1};
    TaskPool aheadWriters_;
};

}  // namespace glyphcaster
