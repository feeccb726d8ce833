// The command line's pictures, found as the run needs them.
#include "cli/picturesource.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/fileops.h"
#include "common/paths.h"
#include "common/platform/files.h"
#include "common/printabletext.h"
#include "convert/pictureloader.h"
#include "filelist/folderscan.h"

namespace glyphcaster::cli {

namespace {

constexpr qsizetype kReadSize = 1 << 16;

// Collects what a folder scan accepts; a folder the scan cannot list is told like a picture that
// fails. The scan stops at an interrupt.
struct Collected : ScanSink {
    explicit Collected(const std::atomic<bool>& interrupted) : interrupted_(interrupted) {}
    QStringList paths;
    QStringList problems;
    QList<LeftOutEntry> leftOut;
    // With --ext the scan takes every name and the pattern is matched here, so the files it
    // passes over are counted.
    QString pattern;
    int passedOver = 0;
    bool Matches(const QString& path) const {
        return pattern.isEmpty() || MatchesPattern(FileNameOf(path), pattern);
    }
    void Accept(const QString& path) override {
        if (Matches(path)) {
            paths << path;
        } else {
            ++passedOver;
        }
    }
    void AcceptMany(const QStringList& accepted) override {
        for (const QString& path : accepted) Accept(path);
    }
    void Report(int, const QString& description) override { problems << description; }
    void Skipped(const QString& folder, int error) override {
        problems << QuotedName(WithoutTrailingSeparators(folder)) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(error));
    }
    void LeftOut(const QString& path, LeftOutBecause why) override {
        // A file the pattern would not have taken is no concern of this run's.
        const bool aFile = why == LeftOutBecause::UnopenableName ||
                           why == LeftOutBecause::TildeName || why == LeftOutBecause::HiddenFile;
        if (aFile && !Matches(path)) return;
        leftOut.append({path, DescriptionOf(why)});
    }
    bool Cancelled() const override { return interrupted_.load(); }

private:
    const std::atomic<bool>& interrupted_;
};

}  // namespace

PictureSource::PictureSource(const CliOptions& options, int input,
                             const std::atomic<bool>& interrupted, int interruptions, int lookAhead)
    : given_(options.paths),
      separator_(options.nulSeparated ? '\0' : '\n'),
      pattern_(QStringLiteral("*.") + options.extension),
      picturesOnly_(!options.extensionGiven),
      input_(input),
      interruptions_(interruptions),
      interrupted_(interrupted),
      lookAhead_(qMax(1, lookAhead)),
      streamed_(given_.contains(QStringLiteral("-"))) {
    // Without the input, everything is found now: the run knows its length from the start.
    if (!streamed_)
        while (FindNext()) {
        }
}

int PictureSource::Count() {
    return CountThrough(furthestAsked_ + 1);
}

int PictureSource::CountThrough(int position) {
    while (!ended_ && found() < position && FindNext()) {
    }
    while (!ended_ && found() < furthestAsked_ + lookAhead_ && FindNext(false)) {
    }
    return found();
}

std::optional<QString> PictureSource::At(int position) {
    furthestAsked_ = qMax(furthestAsked_, position);
    while (!ended_ && found() < position && FindNext()) {
    }
    // The run never asks again for a picture this far behind the furthest it asked for.
    if (streamed_)
        while (!kept_.empty() && first_ < furthestAsked_ - lookAhead_) {
            kept_.pop_front();
            ++first_;
        }
    if (position < first_ || position > found()) return std::nullopt;
    return kept_[std::size_t(position - first_)].path;
}

QString PictureSource::AddedFromAt(int position) const {
    if (position < first_ || position > found()) return {};
    return kept_[std::size_t(position - first_)].addedFrom;
}

QStringList PictureSource::TakeProblems() {
    return std::exchange(problems_, {});
}

QList<LeftOutEntry> PictureSource::TakeLeftOut() {
    return std::exchange(leftOut_, {});
}

bool PictureSource::IsPictureName(const QString& path) {
    if (pictureExtensions_.isEmpty())
        for (const QString& extension : PictureFileExtensions()) pictureExtensions_ << extension;
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && pictureExtensions_.contains(name.mid(dot + 1).toLower());
}

bool PictureSource::FindNext(bool wait) {
    const int before = found();
    while (!ended_ && found() == before) {
        if (interrupted_.load()) {
            ended_ = true;
        } else if (readingInput_) {
            if (const std::optional<QString> path = ReadPath(wait)) {
                Add(*path);
            } else if (inputWouldWait_) {
                return false;
            } else {
                readingInput_ = false;
            }
        } else if (nextGiven_ < given_.size()) {
            const QString& path = given_.at(nextGiven_++);
            if (path == QLatin1String("-")) {
                // Read again after its end, the input has nothing more: a second "-" adds none.
                readingInput_ = refusal_.isEmpty();
            } else {
                Add(path);
            }
        } else {
            ended_ = true;
        }
    }
    return found() > before;
}

void PictureSource::Add(const QString& path) {
    if (FolderExists(path) != FolderState::Folder) {
        kept_.push_back({path, {}});
        return;
    }
    Collected found(interrupted_);
    const QString folder = WithoutTrailingSeparators(path);
    if (picturesOnly_ || MatchesPattern(QString(), pattern_)) {
        ScanFolderTree(folder, pattern_, found);
    } else {
        found.pattern = pattern_;
        ScanFolderTree(folder, QStringLiteral("*"), found);
    }
    problems_ += found.problems;
    leftOut_ += found.leftOut;
    passedOver_ += found.passedOver;
    if (!picturesOnly_) {
        for (const QString& file : std::as_const(found.paths)) kept_.push_back({file, folder});
        return;
    }
    for (const QString& file : std::as_const(found.paths)) {
        if (IsPictureName(file)) {
            kept_.push_back({file, folder});
        } else {
            leftOut_.append({file, QStringLiteral("its name has no extension of a picture type "
                                                  "(--ext '*' takes every file)")});
        }
    }
}

// The next path of the input; none at its end, or (unless wait) when the input has not brought
// all of it yet. A path longer than the system takes ends the reading with a refusal, so an
// endless input without separators (/dev/zero) never fills the memory. Reads only what is there,
// so a path that has come is taken without waiting for more.
std::optional<QString> PictureSource::ReadPath(bool wait) {
    inputWouldWait_ = false;
    while (true) {
        if (readAt_ == read_.size()) {
            if (inputEnded_ || interrupted_.load()) break;
            read_.resize(kReadSize);
            readAt_ = 0;
            int error = 0;
            long got;
            // A signal that asks no stop (a helper's end, a resized terminal) is no end.
            const auto read = [&](bool waiting) {
                while ((got = platform::ReadSome(input_, read_.data(), std::size_t(kReadSize),
                                                 waiting, interruptions_, error)) < 0 &&
                       error == EINTR && !interrupted_.load()) {
                }
            };
            read(false);
            if (got < 0 && error == EAGAIN && wait) {
                if (beforeWaiting_) beforeWaiting_();
                read(true);
            }
            read_.resize(qMax(0L, got));
            if (got < 0 && error == EAGAIN) {
                inputWouldWait_ = true;
                return std::nullopt;
            }
            if (got < 0 && error != EINTR) {
                // A folder given as the input, or a disk that fails: the paths not read are
                // unknown, which fails the run; a path cut short by it is no path.
                problems_ << QStringLiteral("cannot read the paths from standard input: ") +
                                 QString::fromLocal8Bit(std::strerror(error));
                piece_.clear();
            }
            if (got <= 0) inputEnded_ = true;
            continue;
        }
        const char* begin = read_.constData() + readAt_;
        const char* end = read_.constData() + read_.size();
        const auto* found = static_cast<const char*>(std::memchr(begin, separator_, end - begin));
        const char* stop = found ? found : end;
        piece_.append(begin, stop - begin);
        readAt_ = (stop - read_.constData()) + (found ? 1 : 0);
        if (piece_.size() > kLongestPath) {
            refusal_ = QStringLiteral("a path read from the input is longer than %1 bytes")
                           .arg(kLongestPath);
            inputEnded_ = true;
            read_.clear();
            readAt_ = 0;
            piece_.clear();
            return std::nullopt;
        }
        if (found && !piece_.isEmpty()) return PathFromNative(std::exchange(piece_, {}));
    }
    if (piece_.isEmpty()) return std::nullopt;
    return PathFromNative(std::exchange(piece_, {}));
}

}  // namespace glyphcaster::cli
