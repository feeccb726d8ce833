// Standard input: a picture piped in, or a list of paths.
#include "cli/standardinput.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "common/paths.h"

namespace glyphcaster::cli {

namespace {

// A picture type's first bytes; where anyAt holds 'x', any byte may stand.
struct Signature {
    QByteArrayView bytes;
    QByteArrayView anyAt;
};

// The types the loader reads whose signatures no list of paths begins with. A BMP's is only
// "BM": its reserved bytes (6 to 9, zero in every BMP) tell it from a path beginning so.
const Signature kSignatures[] = {
    {QByteArrayView("\xFF\xD8\xFF", 3), {}},
    {QByteArrayView("\x89PNG\r\n\x1A\n", 8), {}},
    {QByteArrayView("GIF87a"), {}},
    {QByteArrayView("GIF89a"), {}},
    {QByteArrayView("BM\0\0\0\0\0\0\0\0", 10), QByteArrayView("..xxxx....")},
    {QByteArrayView("II*\0", 4), {}},
    {QByteArrayView("MM\0*", 4), {}},
    {QByteArrayView("RIFF\0\0\0\0WEBP", 12), QByteArrayView("....xxxx....")},
};

// Whether head agrees with the signature as far as both go.
bool Agrees(QByteArrayView head, const Signature& signature) {
    const qsizetype length = qMin(head.size(), signature.bytes.size());
    for (qsizetype i = 0; i < length; ++i) {
        const bool any = i < signature.anyAt.size() && signature.anyAt[i] == 'x';
        if (!any && head[i] != signature.bytes[i]) return false;
    }
    return true;
}

}  // namespace

InputKind KindOfInput(QByteArrayView head, bool complete) {
    bool mayBecomeOne = false;
    for (const Signature& signature : kSignatures) {
        if (!Agrees(head, signature)) continue;
        if (head.size() >= signature.bytes.size()) return InputKind::Picture;
        mayBecomeOne = true;
    }
    return mayBecomeOne && !complete ? InputKind::NotYetKnown : InputKind::Paths;
}

namespace {

constexpr qsizetype kPieceSize = 1 << 16;
constexpr char kFolderPrefix[] = "glyphcaster-cli-";

// Reads what the input has, waiting for it; 0 at its end, -1 with error at a failure or when
// interrupted (error 0). A signal that asks no stop is no end.
long ReadWaiting(int input, char* into, qsizetype size, const std::atomic<bool>& interrupted,
                 int interruptions, int& error) {
    while (!interrupted.load()) {
        const long got =
            platform::ReadSome(input, into, std::size_t(size), true, interruptions, error);
        if (got >= 0 || (error != EINTR && error != EAGAIN)) return got;
    }
    error = 0;
    return -1;
}

}  // namespace

StandardInput::StandardInput(int input, const std::atomic<bool>& interrupted, int interruptions) {
    char piece[32];
    while (KindOfInput(head_, ended_) == InputKind::NotYetKnown) {
        const long got =
            ReadWaiting(input, piece, sizeof piece, interrupted, interruptions, error_);
        if (got <= 0) {
            // A read error is left for the reading of the paths to meet and say.
            ended_ = got == 0;
            if (got < 0) return;
            continue;
        }
        head_.append(piece, got);
    }
    if (KindOfInput(head_, ended_) == InputKind::Picture)
        CopyPicture(input, interrupted, interruptions);
}

StandardInput::~StandardInput() = default;

void StandardInput::CopyPicture(int input, const std::atomic<bool>& interrupted,
                                int interruptions) {
    // A run ended at once (a second Ctrl-C) leaves its folder: the next one removes it.
    const std::string parent = NativePath(QDir::tempPath()).toStdString();
    platform::RemoveAbandonedWorkingFolders(parent, kFolderPrefix);
    folder_ = platform::WorkingFolder::Make(parent, kFolderPrefix);
    if (!folder_) {
        failure_ = QStringLiteral("cannot keep the picture on standard input: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const QString path =
        PathFromNative(QByteArray::fromStdString(folder_->path())) + QStringLiteral("/stdin");
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(head_) != head_.size()) {
        failure_ =
            QStringLiteral("cannot keep the picture on standard input: ") + copy.errorString();
        return;
    }
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    qint64 total = head_.size();
    int error = 0;
    while (true) {
        const long got =
            ReadWaiting(input, piece.data(), piece.size(), interrupted, interruptions, error);
        if (got == 0) break;
        if (got < 0) {
            // Interrupted: the run ends before it starts, and says so.
            if (error != 0)
                failure_ = QStringLiteral("cannot read the picture on standard input: ") +
                           QString::fromLocal8Bit(std::strerror(error));
            return;
        }
        total += got;
        if (total > kLargestPipedPicture) {
            failure_ = QStringLiteral("the picture on standard input is larger than %1 bytes")
                           .arg(kLargestPipedPicture);
            return;
        }
        if (copy.write(piece.constData(), got) != got) {
            failure_ =
                QStringLiteral("cannot keep the picture on standard input: ") + copy.errorString();
            return;
        }
    }
    if (!copy.flush()) {
        failure_ =
            QStringLiteral("cannot keep the picture on standard input: ") + copy.errorString();
        return;
    }
    ended_ = true;
    picture_ = path;
}

}  // namespace glyphcaster::cli
