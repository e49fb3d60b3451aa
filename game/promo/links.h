#pragma once
// One promoted title: where its link, status text and picture come from (authored), and what the
// fetches brought back (empty until a reply is stored).

#include <string>

#include "platform/render/renderer.h"

namespace ws {

template <class T>
struct TypeInfo;

struct Links {
    static constexpr const char* kTypeName = "Links";

    // --- authored ---
    std::string name;       // a label for people; nothing reads it
    std::string TextUrl;    // its reply body is the link to open
    std::string statusUrl;  // its reply body is the status text
    std::string ImageUrl;   // the tile picture, PNG or JPEG

    // --- fetched ---
    std::string Link;        // the reply body of TextUrl, as received
    std::string shouldShow;  // the reply body of statusUrl, as received; nothing interprets it yet
    TexturePtr CpTexture;    // the decoded picture

    // Only the authored fields: scene data and list files never carry what a fetch stores.
    static void Describe(TypeInfo<Links>& t);
};

}  // namespace ws
