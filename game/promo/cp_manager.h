#pragma once
// The cross-promotion manager: one per run, on an object that survives scene loads. It holds a
// record per promoted title, in tile order, and on its first frame fetches every record's status
// text, picture and link, in three sequences that run side by side, each going through the
// records one request at a time. Nothing is retried; what a failed request would have filled stays
// as it was (see promo_reply.h), and tiles fetch what is still missing themselves.
//
// The first manager created registers itself in `instance`; a later one (the same scene loaded
// again) destroys its own object, so the first one's records stay in force. The records are the
// app's PromoFeed when it provides one, else `_links` as the scene data wrote them.

#include <string>
#include <vector>

#include "game/promo/links.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ws {

template <class T>
struct TypeInfo;

class cpManager : public Component {
public:
    static Ref<cpManager> instance;  // the one live manager; never cleared in a run

    std::vector<Links> _links;  // scene data, or the feed; in tile order

    static void Describe(TypeInfo<cpManager>& t);
    static void ResetForNewRun();

    // For authored buttons: loads the scene of that name.
    void loadScene(const std::string& sceneToLoad);

    void OnCreate() override;
    void OnFirstFrame() override;

private:
    Routine FetchStatuses();
    Routine FetchPictures();
    Routine FetchLinks();
};

}  // namespace ws
