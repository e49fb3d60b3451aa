/*
 * Opens shared libraries at run time, binds functions from them by name and checks the error text
 * when either step fails. The first test uses SharedLibrary directly, from Open through Bind to a
 * call of the bound function. The second goes through OpenLibraryOnce, which fills a struct of
 * function pointers by way of a callback and hands back the same pointer, or the same failure, on
 * later calls.
 */
#include "platform/engine/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ws {
namespace {

// The maths library stands in for the ones the game opens: every machine has it.
constexpr const char* kPresent = "libm.so.6";
constexpr const char* kMissing = "libwokstreet-no-such-library.so.9";

struct Maths {
    double (*cos)(double) = nullptr;
    double (*sqrt)(double) = nullptr;
};

TEST(SharedLibrary, BindsFunctionsThatWorkAndNamesWhatIsMissing) {
    std::string error;
    const SharedLibrary maths = SharedLibrary::Open(kPresent, &error);
    ASSERT_TRUE(maths) << error;
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths.Bind(cosine, "cos", &error)) << error;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    // Starts out non-null on purpose: the null check below then proves that a failed Bind clears
    // the pointer.
    void (*nothing)() = reinterpret_cast<void (*)()>(&error);  // not left pointing anywhere
    EXPECT_FALSE(maths.Bind(nothing, "wokstreet_no_such_function", &error));
    EXPECT_EQ(nothing, nullptr);
    EXPECT_EQ(error, std::string(kPresent) + " has no wokstreet_no_such_function");

    const SharedLibrary missing = SharedLibrary::Open(kMissing, &error);
    EXPECT_FALSE(missing);
    EXPECT_NE(error.find(kMissing), std::string::npos) << error;
    // Binding from a library that never opened has to report failure like any other missing
    // function.
    EXPECT_FALSE(missing.Bind(cosine, "cos", &error));
}

TEST(SharedLibrary, OpensOnceAndGivesTheSameAnswerEveryTime) {
    // Static, so the inner lambda can count without capturing it.
    static int binds = 0;
    const auto open = [](const char* soname, std::string* error) {
        return OpenLibraryOnce<Maths>(
            soname,
            [](const SharedLibrary& library, Maths& api, std::string* why) {
                ++binds;
                return library.Bind(api.cos, "cos", why) && library.Bind(api.sqrt, "sqrt", why);
            },
            error);
    };
    std::string error;
    const Maths* first = open(kPresent, &error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_DOUBLE_EQ(first->sqrt(16.0), 4.0);
    EXPECT_EQ(open(kPresent, &error), first);
    EXPECT_EQ(binds, 1);

    // A failed open is remembered with its reason, and not tried again.
    struct Missing {
        double (*cos)(double) = nullptr;
    };
    const auto openMissing = [](std::string* why) {
        return OpenLibraryOnce<Missing>(
            kMissing,
            [](const SharedLibrary& library, Missing& api, std::string* e) {
                return library.Bind(api.cos, "cos", e);
            },
            why);
    };
    // Two separate strings, so the second call has to supply the reason itself and cannot pass on
    // text left by the first.
    std::string firstWhy, secondWhy;
    EXPECT_EQ(openMissing(&firstWhy), nullptr);
    EXPECT_EQ(openMissing(&secondWhy), nullptr);
    EXPECT_NE(firstWhy.find(kMissing), std::string::npos) << firstWhy;
    EXPECT_EQ(secondWhy, firstWhy);
}

}  // namespace
}  // namespace ws
