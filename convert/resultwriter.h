#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <future>
#include <map>
#include <memory>

#include "common/fileops.h"
#include "common/outcome.h"
#include "common/taskpool.h"
#include "convert/conversionoptions.h"

// The results of a run on their way to their files, in list order. Each result is written in its
// picture's turn, on a thread of its own, one after another (a slow disk never holds the
// window). A picture ready before its turn may have its result written and synced at once,
// ahead, as a file without a name in its folder; in the turn that file only gets its name, if
// the choices of the turn still give the same bytes in the same folder (else it is dropped,
// leaving nothing, and the result is written again). So results sync side by side, while their
// renames stay in list order: whatever a crash leaves is the list's first results, each complete.
//
// On a nearly full disk list order still counts: when a result finds no space, the results
// written ahead for later pictures give theirs back, are written again in their own turns, and
// nothing more is written ahead in the run; the result is then tried once more.
namespace glyphcaster {

class ResultWriter : public QObject {
    Q_OBJECT
public:
    // Writes a result at a place; the default (empty) writes files with the safe writer. A writer
    // given here (standard output, a test's gate) is never written ahead with.
    using Writer = std::function<void(const BytesInPieces& result, const ResultPlace& place)>;

    ResultWriter(Writer writer, int picturesInFlight, QObject* parent = nullptr);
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

    // The picture's turn: its result put in place, from what was written ahead when it was
    // written with these very choices into this folder, or written now. done() comes on this
    // object's thread, through its event queue, unless stillWanted() says otherwise then.
    void Write(int position, const ConversionOptions& choices, const ResultPlace& place,
               BytesInPieces result, std::function<bool()> stillWanted,
               std::function<void(const Outcome<void>& written)> done);

    // Waits for the result being written and those written ahead.
    void WaitForWrites();

private:
    using AheadFile = std::shared_future<std::shared_ptr<FileWrittenAhead>>;
    struct Ahead {
        ConversionOptions choices;
        ResultPlace place;
        AheadFile file;
    };
    struct Turn;

    void Start(std::shared_ptr<Turn> turn);
    void Finished(std::shared_ptr<Turn> turn, const Outcome<void>& written, bool outOfSpace);
    std::vector<AheadFile> GiveBackAll();

    Writer writer_;
    const bool canWriteAhead_;
    bool writesAhead_ = false;
    std::map<int, Ahead> ahead_;  // by position
    TaskPool turns_{1};
    TaskPool aheadWriters_;
};

}  // namespace glyphcaster
