#pragma once
// The promoted titles of a run, read from a list file: assets/promo.json as shipped (an empty
// list, so no tiles show), or the file given with --promo.
//
//   { "links": [ { "name": "Noodle Rush",
//                  "TextUrl": "https://promo.example/noodle-rush/link.txt",
//                  "statusUrl": "https://promo.example/noodle-rush/status.txt",
//                  "ImageUrl": "https://promo.example/noodle-rush/tile.png" } ] }
//
// The three addresses of a record are required strings, "name" is optional, and any other key is
// an error, so a typo never silently drops a title. The app reads the file at start-up and
// provides the feed (world.Provide<PromoFeed>); the cross-promotion manager takes its records from
// it. Without a feed the manager keeps the records its scene data wrote.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/promo/links.h"

namespace ws {

class PromoFeed {
public:
    explicit PromoFeed(std::vector<Links> links) : links_(std::move(links)) {}

    // Null on a missing or bad file, with one line in `error`: "<file> at <JSON pointer>: <what
    // was expected>", or "<file>: ..." for the file as a whole.
    static std::shared_ptr<PromoFeed> Load(const std::filesystem::path& file, std::string* error);

    const std::vector<Links>& links() const { return links_; }

private:
    std::vector<Links> links_;
};

}  // namespace ws
