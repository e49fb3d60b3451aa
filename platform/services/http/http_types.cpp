/*
 * Gives each failure fixed text for messages; a value outside the enumerators, possible through a
 * cast, falls past the switch to "unknown".
 */
#include "platform/services/http/http_types.h"

namespace ws {

const char* ToString(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None: return "none";
        case HttpFailure::Connection: return "connection failure";
        case HttpFailure::TooLarge: return "too large";
        case HttpFailure::NotAnImage: return "not an image";
        case HttpFailure::Cancelled: return "cancelled";
    }
    return "unknown";
}

}  // namespace ws
