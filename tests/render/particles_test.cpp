// Particle effects: bursts and rate, stopping with the live particles left to finish, the fixed
// pool, world and local simulation, and what a frame draws.

#include <gtest/gtest.h>

#include "platform/render/particles.h"
#include "platform/render/render_types.h"
#include "tests/render/render_fixture.h"

namespace ws {
namespace {

class ParticlesTest : public ::testing::Test {
protected:
    ParticleSystem& Make(void (*setup)(ParticleSystem&)) {
        GameObject& o = fx.tw.Create("Effect");
        o.SetActive(false);  // so the settings are in before it wakes and plays
        auto& p = o.AddComponent<ParticleSystem>();
        setup(p);
        o.SetActive(true);
        return p;
    }
    test::RenderFixture fx;
};

TEST_F(ParticlesTest, ABurstIsBornAtOnceAndTheSystemStopsPlayingWhenItsParticlesDie) {
    ParticleSystem& p = Make([](ParticleSystem& s) {
        s.looping = false;
        s.duration = 0.5f;
        s.rate = 0;
        s.bursts = {{0, 20}, {0.25f, 5}};
        s.lifetime = {0.8f, 1.0f};
    });
    fx.tw.Frames(1);
    EXPECT_EQ(p.particleCount(), 20);
    EXPECT_TRUE(p.isEmitting());
    fx.tw.Step(0.3);
    EXPECT_EQ(p.particleCount(), 25);
    fx.tw.Step(0.3);  // past the cycle: no more births
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying());
    fx.tw.Step(1.0);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());

    p.Play();  // a finished effect plays again
    fx.tw.Frames(1);
    EXPECT_EQ(p.particleCount(), 20);
}

TEST_F(ParticlesTest, StopEndsEmittingAndLetsTheLiveParticlesFinish) {
    ParticleSystem& p = Make([](ParticleSystem& s) {
        s.rate = 60;
        s.lifetime = {1, 1};
    });
    fx.tw.Step(0.5);
    const int alive = p.particleCount();
    EXPECT_NEAR(alive, 30, 2);
    p.Stop();
    fx.tw.Step(0.6);
    EXPECT_LT(p.particleCount(), alive);  // none born, the oldest gone
    EXPECT_GT(p.particleCount(), 0);
    EXPECT_TRUE(p.isPlaying());
    fx.tw.Step(1);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticlesTest, ALoopingSystemBurstsEveryCycle) {
    ParticleSystem& p = Make([](ParticleSystem& s) {
        s.duration = 0.5f;
        s.rate = 0;
        s.bursts = {{0, 4}};
        s.lifetime = {10, 10};
    });
    fx.tw.Step(1.26);  // cycles starting at 0, 0.5 and 1.0
    EXPECT_EQ(p.particleCount(), 12);
}

TEST_F(ParticlesTest, ThePoolNeverGrowsPastItsSize) {
    ParticleSystem& p = Make([](ParticleSystem& s) {
        s.maxParticles = 50;
        s.rate = 1000;
        s.bursts = {{0, 500}};
        s.lifetime = {0.2f, 0.6f};
    });
    for (int i = 0; i < 120; ++i) {
        fx.tw.Frames(1);
        ASSERT_LE(p.particleCount(), 50);
        ASSERT_EQ(p.capacity(), 50);
    }
    EXPECT_EQ(p.particleCount(), 50);  // full all the time: deaths are refilled at once
    p.maxParticles = 5000;             // read at creation only
    p.Emit(100);
    EXPECT_EQ(p.capacity(), 50);
}

TEST_F(ParticlesTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesFollowIt) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        ParticleSystem& p = Make([](ParticleSystem& s) {
            s.rate = 0;
            s.speed = {0, 0};
            s.lifetime = {5, 5};
            s.bursts = {{0, 1}};
            s.size = {1, 1};
        });
        p.simulationSpace = space;
        fx.tw.Frames(1);
        p.transform().SetPosition({3, 0, 0});
        Rect r;
        ASSERT_TRUE(p.WorldBounds(r));
        EXPECT_NEAR(r.x + r.width * 0.5f, space == SimulationSpace::World ? 0 : 3, 1e-4f);
        fx.tw->Destroy(p.gameObject());
        fx.tw.Frames(1);
    }
}

TEST_F(ParticlesTest, EachLiveParticleIsOneQuadColouredByItsAge) {
    ParticleSystem& p = Make([](ParticleSystem& s) {
        s.rate = 0;
        s.looping = false;
        s.bursts = {{0, 7}};
        s.speed = {0, 0};
        s.lifetime = {1, 1};
        s.startColor = {1, 0, 0, 1};
        s.endColor = {0, 0, 1, 0};
        s.gravity = {0, -2};
        s.palette = {{1, 1, 1, 1}};
    });
    fx.Frame();
    fx.Frame();
    const auto tris = fx.renderer->Triangles();
    ASSERT_EQ(tris.size(), 7u * 6);
    // Born in the first frame's update, a frame old at the second's draw, of a one-second life.
    const float age = 1.0f / 60;
    EXPECT_NEAR(tris[0].color.r, 255 * (1 - age) + 0.5f, 1.0f);
    EXPECT_NEAR(tris[0].color.b, 255 * age, 1.0f);
    // Falling: born one frame before, accelerated by gravity for the next.
    Rect r;
    ASSERT_TRUE(p.WorldBounds(r));
    EXPECT_LT(r.y + r.height * 0.5f, 0);
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameEffect) {
    auto run = [](uint64_t seed) {
        test::RenderFixture f;
        f.tw->random().Seed(seed);
        GameObject& o = f.tw.Create("Effect");
        o.SetActive(false);
        auto& p = o.AddComponent<ParticleSystem>();
        p.spread = 360;
        p.rate = 0;
        p.bursts = {{0, 10}};
        o.SetActive(true);
        f.tw.Step(0.5);
        Rect r;
        p.WorldBounds(r);
        return r;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

}  // namespace
}  // namespace ws
