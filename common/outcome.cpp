// Outcome and Attempt: work that may fail, turned into a value or a reason.
#include "common/outcome.h"

#include <new>
#include <stdexcept>

#include "common/failure.h"

namespace glyphcaster {

QString DescribeException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return QStringLiteral("An unexpected failure");
    }
}

}  // namespace glyphcaster
