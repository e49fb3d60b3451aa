#include <gtest/gtest.h>
#include "platform/engine/world.h"
TEST(World, Builds) { ws::World w; EXPECT_EQ(w.ObjectCount(), 0u); }
