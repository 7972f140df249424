/*
 * Rethrows the stored exception to learn its type; a null pointer throws nothing and gets the
 * general text.
 */
#include "error_view.h"

#include "services/service_errors.h"

namespace wattmere {

QString errorMessageFor(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BmrsException &e) {
        return e.message();
    } catch (...) {
    }
    return QStringLiteral("Failed to load data");
}

} // namespace wattmere
