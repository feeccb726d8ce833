// File and folder operations on native paths: checks, copies, safe writes and reading regular
// files.
#include "common/fileops.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/outcome.h"
#include "common/paths.h"
#include "common/platform/files.h"
#include "common/platform/safewriter.h"

namespace glyphcaster {

namespace {

QByteArray Encoded(const QString& path) {
    return NativePath(path);
}

QString ErrnoText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

std::string Native(const QString& path) {
    return Encoded(path).toStdString();
}

// Runs a write; the writer's failure is told in the program's words, naming the path as the
// program knows it.
template <typename Write>
void NamingWriteFailures(const QString& path, Write write) {
    try {
        write();
    } catch (const WriteError& error) {
        // A folder on the way that failed is named itself; the reason is the program's own words
        // where it has some.
        const QString failed = error.target() == Native(path) || error.target().empty()
                                   ? path
                                   : PathFromNative(QByteArray::fromStdString(error.target()));
        const QString description = QStringLiteral("Cannot write \"%1\": %2")
                                        .arg(failed, QString::fromStdString(error.reason()));
        if (error.error() == ENOSPC || error.error() == EDQUOT) throw OutOfSpace(description);
        throw Failure(description);
    }
}

// The note a result keeps of its picture: the full path of the file the system opens for it, links
// and ".." resolved as the system resolves them ("d/link/../x.png" is the x.png beside the link's
// target, not d/x.png), by its bytes; the path made absolute on its text for a picture that is
// gone.
constexpr char kSourceNote[] = "glyphcaster.source";

std::string SourceNoteOf(const ResultPlace& place) {
    if (const std::optional<std::string> real = platform::RealPathOf(Native(place.source).c_str()))
        return *real;
    return Native(AbsolutePathOf(place.source));
}

// A result never replaces its own picture: not where its name is the picture's (a PNG named
// "photo.txt"), nor where it is another name of the picture's file, whatever the letter case.
void RefuseToReplaceTheSource(const ResultPlace& place) {
    if (IsItsOwnPicture(place))
        throw Failure(QStringLiteral("Cannot write \"%1\": that is the picture itself, and a "
                                     "result never replaces its picture")
                          .arg(place.path()));
}

std::vector<std::string> NativeParts(const QStringList& parts) {
    std::vector<std::string> native;
    native.reserve(size_t(parts.size()));
    for (const QString& part : parts) native.push_back(Native(part));
    return native;
}

// The folder a place's file goes into, held open; the folders below the given one made.
std::shared_ptr<const HeldFolder> HoldFolderOf(const ResultPlace& place) {
    std::shared_ptr<const HeldFolder> folder = HeldFolder::Open(Native(place.folder));
    if (place.below.isEmpty()) return folder;
    return folder->MakeBelow(NativeParts(place.below));
}

}  // namespace

bool IsItsOwnPicture(const ResultPlace& place) {
    if (place.source.isEmpty()) return false;
    const std::optional<platform::PathFacts> target =
        platform::FactsOf(Encoded(place.path()).constData(), platform::Links::NotFollowed);
    if (!target) return false;
    for (const platform::Links links : {platform::Links::NotFollowed, platform::Links::Followed}) {
        const std::optional<platform::PathFacts> source =
            platform::FactsOf(Encoded(place.source).constData(), links);
        if (source && source->device == target->device && source->inode == target->inode)
            return true;
    }
    // Names told apart by letter case alone: the same file where the folder ignores case. The
    // folder is asked only then, which is rare.
    const QString result = AbsolutePathOf(place.path()), picture = AbsolutePathOf(place.source);
    return result != picture && result.toCaseFolded() == picture.toCaseFolded() &&
           platform::FolderIgnoresCase(Encoded(FolderOf(result)).constData());
}

QString ResultPlace::FolderPath() const {
    QString path = folder;
    for (const QString& part : below) path += kSeparator + part;
    return path.isEmpty() ? path : CollapseSeparators(path + kSeparator);
}

QString ResultPlace::path() const {
    return FolderPath() + name;
}

QString AbsolutePathOf(const QString& path) {
    const QString whole =
        path.startsWith(kSeparator)
            ? path
            : PathFromNative(QByteArray::fromStdString(platform::CurrentFolder())) + kSeparator +
                  path;
    QStringList parts;
    for (const QString& part : whole.split(kSeparator, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return kSeparator + parts.join(kSeparator);
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && platform::FactsOf(Encoded(path).constData());
}

FolderState FolderExists(const QString& path) {
    const std::optional<quint32> attributes = FileAttributesOf(path);
    if (!attributes) return FolderState::Unreadable;
    return (*attributes & kAttrDirectory) ? FolderState::Folder : FolderState::NotAFolder;
}

bool IsMarkedReadOnly(const QString& path) {
    return !path.isEmpty() && platform::IsMarkedReadOnly(Encoded(path).constData());
}

bool IsExistingFile(const QString& path) {
    if (path.isEmpty()) return false;
    const std::optional<platform::PathFacts> facts = platform::FactsOf(Encoded(path).constData());
    return facts && facts->regularFile;
}

bool IsNewerThan(const QString& path, const QString& other) {
    const std::optional<platform::PathFacts> one = platform::FactsOf(Encoded(path).constData());
    const std::optional<platform::PathFacts> two = platform::FactsOf(Encoded(other).constData());
    return one && two && one->regularFile && two->regularFile && one->modifiedNs > two->modifiedNs;
}

bool IsUpToDateResult(const ResultPlace& place) {
    if (!IsNewerThan(place.path(), place.source)) return false;
    const std::optional<std::string> noted =
        platform::NoteOf(Encoded(place.path()).constData(), kSourceNote);
    return noted && *noted == SourceNoteOf(place);
}

QString ResolvedLinkTarget(const QString& path) {
    constexpr int kMaxLinks = 40;  // the system's own limit on a chain of links
    QString current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        const std::optional<std::string> target =
            platform::LinkTarget(Encoded(current).constData());
        if (!target) break;
        const QString next = PathFromNative(QByteArray::fromStdString(*target));
        current = next.startsWith(kSeparator) ? next : FolderOf(current) + next;
    }
    return current;
}

void DeleteFileQuietly(const QString& path) {
    if (!path.isEmpty()) platform::RemoveFile(Encoded(path).constData());
}

// Why a regular file could not be opened.
QString OpeningFailure(int error) {
    return error == platform::kNotARegularFile ? QStringLiteral("it is not a regular file")
                                               : ErrnoText(error);
}

OpeningCheck CheckOpening(const QString& path) {
    const platform::OpenedFile opened = platform::OpenRegularFile(Encoded(path).constData());
    if (opened.fd < 0) return {OpeningFailure(opened.error), 0};
    platform::CloseFile(opened.fd);
    return {std::nullopt, opened.size};
}

namespace {
// Opens a regular file for reading into file (which then closes it) and gives its size; the
// reason where it cannot.
std::optional<QString> OpenForReading(const QString& path, QFile& file, qint64& size) {
    const platform::OpenedFile opened = platform::OpenRegularFile(Encoded(path).constData());
    if (opened.fd < 0) return OpeningFailure(opened.error);
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        platform::CloseFile(opened.fd);
        return file.errorString();
    }
    size = opened.size;
    return std::nullopt;
}
}  // namespace

Outcome<QByteArray> ReadRegularFile(const QString& path) {
    QFile file;
    qint64 size = 0;
    if (const std::optional<QString> failure = OpenForReading(path, file, size))
        return Outcome<QByteArray>::Failed(*failure);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::Failed(file.errorString());
    return bytes;
}

Outcome<QByteArray> ReadRegularFileAfterItsStart(
    const QString& path, qint64 startBytes, qint64 limit,
    const std::function<std::optional<QString>(const QByteArray& start)>& judge,
    const QString& tooLarge) {
    QFile file;
    qint64 size = 0;
    if (const std::optional<QString> failure = OpenForReading(path, file, size))
        return Outcome<QByteArray>::Failed(*failure);
    QByteArray bytes = file.read(qMin(startBytes, limit + 1));
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::Failed(file.errorString());
    if (const std::optional<QString> refusal = judge(bytes))
        return Outcome<QByteArray>::Failed(*refusal);
    if (size > limit) return Outcome<QByteArray>::Failed(tooLarge);
    // The rest, one byte past the limit at most: a file that grew past it is refused too.
    for (qint64 held = bytes.size(); held <= limit;) {
        // Room for the size the file had when it was opened, and for more where it grew since.
        bytes.resize(qMin(limit + 1, qMax(held + (1 << 16), size + 1)));
        const qint64 got = file.read(bytes.data() + held, bytes.size() - held);
        if (got < 0) return Outcome<QByteArray>::Failed(file.errorString());
        held += got;
        bytes.resize(held);
        if (got == 0) break;
    }
    if (bytes.size() > limit) return Outcome<QByteArray>::Failed(tooLarge);
    return bytes;
}

Outcome<QByteArray> ReadFileStart(const QString& path, qint64 bytes) {
    QFile file;
    qint64 size = 0;
    if (const std::optional<QString> failure = OpenForReading(path, file, size))
        return Outcome<QByteArray>::Failed(*failure);
    const QByteArray start = file.read(bytes);
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::Failed(file.errorString());
    return start;
}

Outcome<void> CopyRegularFile(const QString& source, const QString& destination) {
    const platform::OpenedFile in = platform::OpenRegularFile(Encoded(source).constData());
    if (in.fd < 0) return Outcome<void>::Failed(OpeningFailure(in.error));
    const Outcome<void> copied = Attempt([&] {
        NamingWriteFailures(destination, [&] {
            SafeWriter out(Native(destination));
            out.CopyFrom(in.fd);
            // The copy is a working file, not a result: it need not survive a power cut.
            out.Commit(Durability::Unsynced);
        });
    });
    platform::CloseFile(in.fd);
    return copied;
}

void CopyFileChecked(const QString& source, const QString& destination) {
    if (source.trimmed().isEmpty() || destination.trimmed().isEmpty()) return;
    const QString from = CollapseSeparators(source);
    QString to = CollapseSeparators(destination);
    if (from.contains(u'?') || from.contains(u'*')) to = FolderOf(to);
    if (IsExistingFile(from) && FolderExists(FolderOf(to)) == FolderState::Folder)
        (void)CopyRegularFile(from, to);  // this copy never fails: the caller finds no copy
}

void MakeFolders(const QString& path) {
    NamingWriteFailures(path, [&] { HeldFolder::OpenMadeAsNeeded(Native(path)); });
}

void ReplaceFileContents(const QByteArray& bytes, const QString& path, Durability durability) {
    NamingWriteFailures(path, [&] {
        ReplaceFileBytes(Native(path), bytes.constData(), size_t(bytes.size()), durability);
    });
}

void WriteTextFile(const QByteArray& utf8, const QString& path) {
    ReplaceFileContents(utf8, path, Durability::Synced);
}

void WriteFileInPieces(const BytesInPieces& produce, const QString& path) {
    NamingWriteFailures(path, [&] {
        SafeWriter out(Native(path));
        produce([&out](const char* data, qsizetype size) { out.Write(data, size_t(size)); });
        out.Commit(Durability::Synced);
    });
}

void WriteTextFile(const QString& text, const QString& path) {
    WriteTextFile(text.toUtf8(), path);
}

void WriteFileInPieces(const BytesInPieces& produce, const ResultPlace& place) {
    RefuseToReplaceTheSource(place);
    NamingWriteFailures(place.path(), [&] {
        SafeWriter out(HoldFolderOf(place), Native(place.name));
        if (!place.source.isEmpty()) out.Note(kSourceNote, SourceNoteOf(place));
        produce([&out](const char* data, qsizetype size) { out.Write(data, size_t(size)); });
        out.Commit(Durability::Synced);
    });
}

namespace {
constexpr qint64 kWritebackFrom = 64 * 1024;
}  // namespace

UnplacedFile::UnplacedFile(const BytesInPieces& produce, const ResultPlace& place) : place_(place) {
    RefuseToReplaceTheSource(place);
    NamingWriteFailures(place.path(), [&] {
        writer_ = std::make_unique<SafeWriter>(HoldFolderOf(place), Native(place.name));
        if (!place.source.isEmpty()) writer_->Note(kSourceNote, SourceNoteOf(place));
        produce([this](const char* data, qsizetype size) {
            writer_->Write(data, size_t(size));
            size_ += size;
        });
        // A large file goes to the disk while later pictures are converted; small ones are
        // cheaper written together by their group's sync.
        if (size_ >= kWritebackFrom) writer_->StartWriteback();
    });
}

UnplacedFile::~UnplacedFile() = default;

void UnplacedFile::Drop() {
    writer_.reset();
}

namespace {
[[noreturn]] void ThrowDropped(const ResultPlace& place) {
    throw Failure(QStringLiteral("Cannot write \"%1\": the file was dropped").arg(place.path()));
}
}  // namespace

void UnplacedFile::Retarget(const ResultPlace& place) {
    if (!writer_) ThrowDropped(place);
    RefuseToReplaceTheSource(place);
    NamingWriteFailures(place.path(),
                        [&] { writer_->Retarget(HoldFolderOf(place), Native(place.name)); });
    place_ = place;
}

std::vector<Outcome<void>> PlaceTogether(const std::vector<UnplacedFile*>& files) {
    std::vector<SafeWriter*> writers;
    for (UnplacedFile* file : files)
        if (file->writer_) writers.push_back(file->writer_.get());
    const std::vector<int> syncErrors = SafeWriter::SyncTogether(writers);
    std::vector<Outcome<void>> placed;
    std::vector<const SafeWriter*> folderOwners;      // one file of each folder that got a name
    std::vector<std::size_t> folderOf(files.size());  // each placed file's, in folderOwners
    std::size_t synced = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        UnplacedFile* file = files[i];
        const int syncError = file->writer_ ? syncErrors[synced++] : 0;
        placed.push_back(Attempt([&] {
            if (!file->writer_) ThrowDropped(file->place_);
            NamingWriteFailures(file->place_.path(), [&] {
                if (syncError != 0) throw WriteError(file->writer_->target(), syncError);
                file->writer_->Place();
            });
        }));
        if (!placed.back()) continue;
        const SafeWriter& writer = *file->writer_;
        folderOf[i] = std::size_t(std::find_if(folderOwners.begin(), folderOwners.end(),
                                               [&](const SafeWriter* owner) {
                                                   return owner->folder().SameAs(writer.folder());
                                               }) -
                                  folderOwners.begin());
        if (folderOf[i] == folderOwners.size()) folderOwners.push_back(&writer);
    }
    // A group is finished only once its folders are synced: where that fails, the names given in
    // that folder may not survive a power cut, and each of its files fails with the reason.
    for (std::size_t owner = 0; owner < folderOwners.size(); ++owner) {
        try {
            folderOwners[owner]->SyncFolder();
        } catch (const WriteError& error) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (!placed[i] || folderOf[i] != owner) continue;
                const SafeWriter& writer = *files[i]->writer_;
                placed[i] = Attempt([&] {
                    NamingWriteFailures(files[i]->place_.path(), [&] {
                        throw WriteError(writer.target(), error.error(), error.reason());
                    });
                });
            }
        }
    }
    for (UnplacedFile* file : files) file->writer_.reset();
    return placed;
}

}  // namespace glyphcaster
