#pragma once
// A privacy panel any scene can offer: opening it shows the panel and its close button and hides
// the listed objects (the buttons it would otherwise sit among); closing it brings them back.
// Where the player has answered a consent form, the panel's consent button (when it has one) is
// shown and asks the form again, so that the choice can be changed.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;

class PrivacyPolicy : public Component {
public:
    // --- scene data ---
    ObjectRef PrivacyImage;                     // the panel
    std::vector<ObjectRef> arrayOfButtonsToHide;
    ObjectRef CloseBtns;                        // the panel's close button
    ObjectRef ConsentBtn;                       // optional: "change my ad choices"

    static void Describe(TypeInfo<PrivacyPolicy>& t);

    // Bound to buttons.
    void PrivacyPolicyCalling();
    void CloseBtn();
    void ChangeConsent();
};

}  // namespace ws
