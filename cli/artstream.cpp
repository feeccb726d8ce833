// Results to standard output as one stream: pictures apart, pages joined.
#include "cli/artstream.h"

#include "convert/exporters.h"

namespace glyphcaster::cli {

namespace {
constexpr qsizetype kTailKept = 4;
const QByteArray kPageEnd(kHtmlPageEnd);
const QByteArray kBodyStart(kHtmlBodyStart);
const QByteArray kNamedColour("<i class=");

bool EndsInAnEmptyLine(const QByteArray& tail) {
    return tail.endsWith("\n\n") || tail.endsWith("\n\r\n");
}

// The style sheet's colour names: ".a{color:#102030}" stands for "color:#102030".
QHash<QByteArray, QByteArray> ColourNamesIn(const QByteArray& head) {
    QHash<QByteArray, QByteArray> names;
    for (const QByteArray& rule : head.split('\n')) {
        if (!rule.startsWith('.') || !rule.endsWith('}')) continue;
        const qsizetype open = rule.indexOf('{');
        if (open < 0) continue;
        names.insert(rule.mid(1, open - 1), rule.mid(open + 1, rule.size() - open - 2));
    }
    return names;
}
}  // namespace

void ArtStream::BeginResult() {
    ++results_;
    resultEmpty_ = true;
    held_.clear();
    searched_ = 0;
    inBody_ = false;
    colourNames_.clear();
}

void ArtStream::PassOn(const char* data, qsizetype size, const ByteSink& out) {
    if (size <= 0) return;
    out(data, size);
    const qsizetype last = qMin(size, kTailKept);
    tail_ = (tail_ + QByteArray(data + size - last, last)).right(kTailKept);
}

void ArtStream::Take(const char* data, qsizetype size, const ByteSink& out) {
    if (size <= 0) return;
    if (format_ == OutputFormat::Html) {
        held_.append(data, size);
        TakeIntoPage(out, false);
        resultEmpty_ = false;
        return;
    }
    // A picture after another starts below an empty line.
    if (resultEmpty_ && results_ > 1 && !tail_.isEmpty() && !EndsInAnEmptyLine(tail_))
        PassOn("\n", 1, out);
    resultEmpty_ = false;
    PassOn(data, size, out);
}

void ArtStream::TakeIntoPage(const ByteSink& out, bool last) {
    if (!pageOpen_) {
        // The first page: all of it, but for its end.
        const qsizetype keep = last ? 0 : kPageEnd.size();
        if (held_.size() > keep) {
            qsizetype through = held_.size() - keep;
            if (last && held_.endsWith(kPageEnd)) through -= kPageEnd.size();
            PassOn(held_.constData(), through, out);
            held_.remove(0, held_.size() - keep);
            if (last) held_.clear();
        }
        if (last) pageOpen_ = true;
        return;
    }
    if (!inBody_) {
        // A later page's head: only its colour names are of use.
        // Each piece is searched once (a long sheet comes in many).
        const qsizetype start =
            held_.indexOf(kBodyStart, qMax<qsizetype>(0, searched_ - kBodyStart.size() + 1));
        if (start < 0) {
            searched_ = held_.size();
            return;
        }
        colourNames_ = ColourNamesIn(held_.left(start));
        held_.remove(0, start + kBodyStart.size());
        inBody_ = true;
    }
    // Its art, each named colour written out; an element cut by the piece's end, and what may be
    // the page's end, wait for the next piece.
    qsizetype upTo = last ? held_.size() : held_.size() - kPageEnd.size();
    const qsizetype open = held_.lastIndexOf('<');
    if (!last && open >= 0 && held_.indexOf('>', open) < 0) upTo = qMin(upTo, open);
    if (last && held_.endsWith(kPageEnd)) upTo -= kPageEnd.size();
    if (upTo <= 0) return;
    QByteArray art;
    art.reserve(upTo);
    qsizetype at = 0;
    while (at < upTo) {
        const qsizetype named = held_.indexOf(kNamedColour, at);
        if (named < 0 || named >= upTo) {
            art.append(held_.constData() + at, upTo - at);
            break;
        }
        const qsizetype nameStart = named + kNamedColour.size();
        const qsizetype close = held_.indexOf('>', nameStart);
        if (close < 0 || close >= upTo) {
            // Cut by what is held back: it waits, whole, for the next piece.
            art.append(held_.constData() + at, named - at);
            upTo = named;
            break;
        }
        art.append(held_.constData() + at, named - at);
        art += "<i style=";
        art += colourNames_.value(held_.mid(nameStart, close - nameStart));
        at = close;
    }
    PassOn(art.constData(), art.size(), out);
    held_.remove(0, upTo);
    if (last) held_.clear();
}

void ArtStream::EndResult(const ByteSink& out) {
    if (format_ == OutputFormat::Html && !resultEmpty_) TakeIntoPage(out, true);
}

void ArtStream::Finish(const ByteSink& out) {
    if (format_ == OutputFormat::Html && pageOpen_) out(kPageEnd.constData(), kPageEnd.size());
    pageOpen_ = false;
}

}  // namespace glyphcaster::cli
