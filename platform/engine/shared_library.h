#pragma once
// A library the game opens the first time it needs it, rather than links. Sound, fonts, picture
// decoding and HTTP pull in some sixty more libraries between them; linked, every start would
// map and relocate them all, also in runs that never use them (a headless run that draws nothing
// makes no sound, decodes no picture and fetches nothing).
//
//   struct Curl { decltype(&curl_easy_init) easy_init = nullptr; };
//   const Curl* curl = OpenLibraryOnce<Curl>("libcurl.so.4", [](const SharedLibrary& lib, Curl& api,
//       std::string* why) { return lib.Bind(api.easy_init, "curl_easy_init", why); }, &error);
//
// A library once open stays open until the process ends: its code may still run on threads of
// its own (the audio callback, a worker's last transfer) while the game's objects go.

#include <string>

namespace ws {

class SharedLibrary {
public:
    // Null, with why, when the library or one it needs is missing.
    static SharedLibrary Open(const char* soname, std::string* error);
    explicit operator bool() const { return handle_ != nullptr; }

    // Points `function` at the library's `symbol`; false, with why, when it has none of that name.
    template <class Function>
    bool Bind(Function*& function, const char* symbol, std::string* error) const {
        function = reinterpret_cast<Function*>(Find(symbol, error));
        return function != nullptr;
    }

private:
    void* Find(const char* symbol, std::string* error) const;
    void* handle_ = nullptr;
    std::string name_;
};

// `Api`'s functions bound from `soname` by `bind(library, api, error)` the first time any thread
// asks, and the same answer every later time: the functions, or null with why.
template <class Api, class BindAll>
const Api* OpenLibraryOnce(const char* soname, BindAll bind, std::string* error) {
    struct Opened {
        Api api;
        bool ok = false;
        std::string why;
    };
    static const Opened opened = [&] {
        Opened o;
        const SharedLibrary library = SharedLibrary::Open(soname, &o.why);
        o.ok = library && bind(library, o.api, &o.why);
        return o;
    }();
    if (!opened.ok && error) *error = opened.why;
    return opened.ok ? &opened.api : nullptr;
}

}  // namespace ws

// A library's functions, each named once, in a list macro that calls X(P, Name) for every function
// P##Name, where P is the library's prefix:
//
//   #define WS_MIXER_FUNCTIONS(X, P) X(P, Init) X(P, OpenAudio)
//   struct Mixer {
//       WS_LIBRARY_FUNCTIONS(WS_MIXER_FUNCTIONS, Mix_)  // Mix_Init is mixer.Init
//   };
//   const Mixer* mixer = OpenLibraryOnce<Mixer>(soname, WS_BIND_LIBRARY(WS_MIXER_FUNCTIONS, Mix_), &error);
#define WS_LIBRARY_FUNCTION(P, name) decltype(&P##name) name = nullptr;
#define WS_LIBRARY_FUNCTIONS(LIST, P) LIST(WS_LIBRARY_FUNCTION, P)
#define WS_BIND_LIBRARY_FUNCTION(P, name) &&library.Bind(api.name, #P #name, why)
// The bind OpenLibraryOnce takes, binding every function of the list.
#define WS_BIND_LIBRARY(LIST, P)                                                  \
    [](const ::ws::SharedLibrary& library, auto& api, std::string* why) {        \
        return true LIST(WS_BIND_LIBRARY_FUNCTION, P);                            \
    }
