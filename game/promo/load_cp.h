#pragma once
// A cross-promotion tile: shows the picture of its record in the manager and, when pressed, opens
// the record's link. On its first frame it hides its raw image; with the picture already fetched
// it shows it at once, otherwise it fetches the picture itself, and it fetches the link itself
// while the record has none. A tile whose record does not exist (the list is shorter than the
// tiles, as with the empty list the game ships) stays hidden.
//
// Scene data: `YourRawImage` is the raw image the picture goes to. Its object carries the button
// whose click is bound to OpenLink, and its child 0 is a decoration shown with the picture. Author
// the raw image disabled, the button not interactable and the decoration inactive, so that nothing
// shows before a picture does.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/render/renderer.h"
#include "platform/render/ui/raw_image.h"

namespace ws {

template <class T>
struct TypeInfo;
struct LoadProblem;
struct Links;

class LoadCp : public Component {
public:
    int CpID = 0;                         // index of the tile's record in the manager
    Ref<ui::RawImage> YourRawImage;

    static void Describe(TypeInfo<LoadCp>& t);

    // The button's press: opens the fetched link with the system when it is a well-formed http or
    // https address (once trimmed of the white space and line ends servers add); anything else is
    // refused with a warning. Before a link has been fetched the press does nothing.
    void OpenLink();

    void OnFirstFrame() override;

private:
    bool CheckParts(LoadProblem& problem);
    Links* Record() const;  // the record, or null without a manager or such a record
    void ShowPicture(const TexturePtr& texture);
    Routine FetchPicture();
    Routine FetchLink();
};

}  // namespace ws
