/*
 * Takes one tile from loading to the press of its button. CheckParts refuses incomplete scene
 * data, and OnFirstFrame hides the image and starts the fetches its record still needs. Replies
 * are written into the manager's record, not kept in the tile, so OpenLink and other tiles with
 * the same index read them there. The fetches look the record up again after each wait instead of
 * holding a pointer across it.
 */
#include "game/promo/load_cp.h"

#include <string>

#include "game/flow/open_link.h"
#include "game/promo/cp_manager.h"
#include "game/promo/promo_reply.h"
#include "platform/engine/type_registry.h"
#include "platform/engine/world.h"
#include "platform/render/ui/button.h"
#include "platform/services/http/http_client.h"
#include "platform/services/url_opener.h"

namespace ws {

void LoadCp::Describe(TypeInfo<LoadCp>& t) {
    t.Field("CpID", &LoadCp::CpID);
    t.Field("YourRawImage", &LoadCp::YourRawImage);
    t.Method("OpenLink", &LoadCp::OpenLink);
    t.AfterLoad(&LoadCp::CheckParts);
}

// The null test comes first because the later checks go through the image. `path` names the image
// until the index check replaces it.
bool LoadCp::CheckParts(LoadProblem& problem) {
    problem.path = "YourRawImage";
    if (!YourRawImage) {
        problem.message = "expected the tile's raw image";
        return false;
    }
    if (!YourRawImage->gameObject().GetComponent<ui::Button>()) {
        problem.message = "the raw image's object has no button to press";
        return false;
    }
    if (YourRawImage->transform().children().empty()) {
        problem.message = "the raw image's object has no child 0, the decoration shown with the picture";
        return false;
    }
    if (CpID < 0) {
        problem.path = "CpID";
        problem.message = "expected a record index, 0 or more";
        return false;
    }
    return true;
}

// Indexes run from 0, so with three records a CpID of 3 gives null. The pointer leads into the
// manager's vector and should not be kept across a wait.
Links* LoadCp::Record() const {
    cpManager* manager = cpManager::instance.get();
    if (!manager || CpID < 0 || static_cast<size_t>(CpID) >= manager->_links.size()) return nullptr;
    return &manager->_links[static_cast<size_t>(CpID)];
}

void LoadCp::OnFirstFrame() {
    // Done before any check, so each early return below leaves the tile hidden.
    if (YourRawImage) YourRawImage->SetEnabled(false);
    if (!cpManager::instance) {
        world().log().Warning("promo: a tile finds no cross-promotion manager", &gameObject());
        return;
    }
    Links* record = Record();
    if (!record) {
        world().log().Debug("promo: no promoted title " + std::to_string(CpID) + " for this tile; it stays hidden",
                            &gameObject());
        return;
    }
    // A fetch the manager still has under way counts as missing, so both may request the same
    // address.
    const bool needPicture = !record->CpTexture, needLink = record->Link.empty();
    // Shown before the client test, so a picture already fetched appears even without an HTTP
    // client.
    if (!needPicture) ShowPicture(record->CpTexture);
    if ((!needPicture && !needLink) || !promo::Client(world())) return;
    if (needPicture) StartRoutine(FetchPicture());
    if (needLink) StartRoutine(FetchLink());
}

void LoadCp::ShowPicture(const TexturePtr& texture) {
    ui::RawImage* raw = YourRawImage.get();
    if (!raw) return;
    raw->SetTexture(texture);
    raw->SetEnabled(true);
    if (auto* button = raw->gameObject().GetComponent<ui::Button>()) button->SetInteractable(true);
    if (!raw->transform().children().empty()) raw->transform().children()[0]->gameObject().SetActive(true);
}

Routine LoadCp::FetchPicture() {
    // Record() is used unchecked here, so start this only after the record has been found, as
    // OnFirstFrame does.
    HttpRequest request = world().Service<HttpClient>()->GetImage(Record()->ImageUrl);
    co_await request.Done();
    if (!promo::Replied(world(), request, "the picture of tile " + std::to_string(CpID))) co_return;
    TexturePtr texture = promo::PictureOf(world(), request.result());
    if (!texture) co_return;
    // The record may be gone after the wait; the tile shows its picture regardless.
    if (Links* record = Record()) record->CpTexture = texture;
    ShowPicture(texture);
}

// The link is asked for once per record of the manager, each time for this tile's own record.
Routine LoadCp::FetchLink() {
    for (size_t n = 0; Record() && n < cpManager::instance->_links.size(); ++n) {
        HttpRequest request = world().Service<HttpClient>()->GetText(Record()->TextUrl);
        co_await request.Done();
        // A failed pass keeps the link an earlier pass stored; among good replies the last one
        // wins.
        if (!promo::Replied(world(), request, "the link of tile " + std::to_string(CpID))) continue;
        world().log().Debug(promo::ForLog(request.result().body));
        if (Links* record = Record()) record->Link = request.result().body;
    }
}

void LoadCp::OpenLink() {
    const Links* record = Record();
    if (!record || record->Link.empty()) {
        world().log().Debug("promo: this tile has no link yet; the press is ignored", &gameObject());
        return;
    }
    world().log().Debug("link is " + promo::ForLog(record->Link), &gameObject());
    std::string why;
    if (!IsOpenableUrl(record->Link, &why)) {
        world().log().Warning("promo: the tile's link is not opened: it " + why, &gameObject());
        return;
    }
    if (!world().Service<UrlOpener>())
        world().log().Warning("promo: no URL opener, so the tile's link is not opened", &gameObject());
    // The record keeps the reply as received, so the trimming happens here, at the moment of
    // opening.
    OpenLinkForPlayer(world(), TrimUrl(record->Link));
}

}  // namespace ws
