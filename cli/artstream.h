#pragma once

#include <QByteArray>
#include <QHash>

#include "common/fileops.h"
#include "convert/conversionoptions.h"

namespace glyphcaster::cli {

// The results of a run sent one after another to standard output, made into what one reader
// takes in: text and ANSI art with an empty line between two pictures (text results end in one
// already, and get no second), and html as one page that holds each picture in turn. The first
// picture's page is written as it is, but for its end, which ends the stream; each later one
// adds its art's block alone, its colours written on its cells, since its style sheet cannot
// join the first's. One picture alone gives the very bytes of its result.
class ArtStream {
public:
    explicit ArtStream(OutputFormat format) : format_(format) {}

    // Each result in turn, its bytes handed to out as they come; Finish after the last.
    void BeginResult();
    void Take(const char* data, qsizetype size, const ByteSink& out);
    void EndResult(const ByteSink& out);
    // What ends the stream (the page's end), once every result is in.
    void Finish(const ByteSink& out);

private:
    void TakeIntoPage(const ByteSink& out, bool last);
    void PassOn(const char* data, qsizetype size, const ByteSink& out);

    OutputFormat format_;
    int results_ = 0;          // begun so far
    bool resultEmpty_ = true;  // nothing of this result written yet
    QByteArray tail_;          // the stream's last few bytes
    // html: the first picture's page end, held back; a later picture's bytes not yet passed on
    // and, once its style sheet has come, its colour names with what each stands for.
    bool pageOpen_ = false;
    QByteArray held_;
    qsizetype searched_ = 0;  // how much of a later page's head was searched for its end
    bool inBody_ = false;
    QHash<QByteArray, QByteArray> colourNames_;
};

}  // namespace glyphcaster::cli
