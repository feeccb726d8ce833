// glyphcaster-resize: reduces a picture in place (see resizehelper.h for its arguments and exit
// codes). JPEG pictures reduced by an eighth-step are decoded straight at the reduced size with
// libjpeg-turbo and written back as an uncompressed BMP; everything else is handed to
// glyphcaster-resize-qt beside this program, which reads any format the toolkit reads. Staying
// clear of the toolkit here keeps the start of this process, which runs once per picture, short.
#include <cstring>

#include "common/platform/processes.h"
#include "convert/resizehelper.h"

namespace {

namespace helper = glyphcaster::resizehelper;

// Replaces this process with the general helper, same arguments, same process.
int HandOver(char* argv[]) {
    std::string general = glyphcaster::platform::ThisExecutable();
    if (general.empty())
        return helper::Fail(helper::kUnreadable, "cannot find the general resize helper");
    general.replace(general.rfind('/') + 1, std::string::npos, "glyphcaster-resize-qt");
    const int error = glyphcaster::platform::ReplaceThisProcess(general, argv);
    return helper::Fail(helper::kUnreadable,
                        "cannot start " + general + ": " + std::strerror(error));
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::optional<helper::Request> request =
        helper::ParseArguments(argc, argv, "glyphcaster-resize");
    if (!request) return helper::kWrongArguments;
    std::vector<std::uint8_t> jpeg;
    if (!helper::ReadWholeFile(request->path, jpeg)) return HandOver(argv);
    std::string failure;
    const std::optional<std::vector<unsigned char>> bmp =
        helper::ReduceJpegToBmp(jpeg, *request, failure);
    if (!failure.empty()) return helper::Fail(helper::kUnreadable, failure);
    if (!bmp) return HandOver(argv);
    if (!helper::ReplaceFile(request->path, *bmp, failure))
        return helper::Fail(helper::kUnwritable, failure);
    return helper::kDone;
}
