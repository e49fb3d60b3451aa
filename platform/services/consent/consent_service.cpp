/*
 * Turns consent statuses and error codes into text, and status names back into statuses. One table
 * serves both directions for statuses, so a name written by ConsentStatusName reads back through
 * ConsentStatusFromName as the same value.
 */
#include "platform/services/consent/consent_service.h"

#include <array>
#include <utility>

namespace ws {

namespace {
constexpr std::array<std::pair<ConsentStatus, std::string_view>, 4> kStatuses{{
    {ConsentStatus::Unknown, "Unknown"},
    {ConsentStatus::NotRequired, "NotRequired"},
    {ConsentStatus::Required, "Required"},
    {ConsentStatus::Obtained, "Obtained"},
}};

std::string_view CodeName(ConsentError::Code code) {
    switch (code) {
        case ConsentError::Code::Internal:
            return "Internal";
        case ConsentError::Code::Network:
            return "Network";
        case ConsentError::Code::FormUnavailable:
            return "FormUnavailable";
        case ConsentError::Code::FormAlreadyUsed:
            return "FormAlreadyUsed";
        case ConsentError::Code::FormAlreadyShowing:
            return "FormAlreadyShowing";
    }
    // Reached only by a value outside the enum, since each named code returns above.
    return "?";
}
}  // namespace

std::string_view ConsentStatusName(ConsentStatus status) {
    for (const auto& [value, name] : kStatuses)
        if (value == status) return name;
    return "Unknown";
}

// The match is exact, case included: "Required" is found, while "required" or an empty string
// gives nullopt, which leaves the fallback to the caller.
std::optional<ConsentStatus> ConsentStatusFromName(std::string_view name) {
    for (const auto& [value, text] : kStatuses)
        if (text == name) return value;
    return std::nullopt;
}

std::string ConsentError::ToString() const { return std::string(CodeName(code)) + ": " + message; }

}  // namespace ws
