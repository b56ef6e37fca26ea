// The curve as sound, checked against the formula g(x) = (C / x) tan(x) and the stated mapping,
// worked out here in double: pitch 200 Hz at g = -3.5 to 1600 Hz at g = +3.5 on a logarithmic
// scale (held at the edge beyond, with the octave added), equal-power pan from x = -2 pi (left) to
// 2 pi (right), static where g < 0, a click at each pole the curve jumps across, x running evenly
// from the first sample to the last in 3 s. The sounds are measured as a listener's tools would:
// zero crossings for the pitch, a Goertzel filter for the octave, high-frequency energy for the
// static, sharp steps for the clicks.

#include "AudioGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double rate = 44100.0;
constexpr double firstX = -6.2831854820251465; // the curve's first sample
constexpr double lastX = 5.96681261; // and its last
constexpr double seconds = 3.0;

double g(double c, double x) { return c / x * std::tan(x); }

double hzOf(double value) { return 200.0 * std::pow(8.0, (std::clamp(value, -3.5, 3.5) + 3.5) / 7.0); }

double timeOfX(double x) { return (x - firstX) / (lastX - firstX) * seconds; }
double xAtTime(double t) { return firstX + t / seconds * (lastX - firstX); }

// Share of the energy in the right channel at x.
double rightShare(double x)
{
    const double pan = (x + 2.0 * pi) / (4.0 * pi);
    return std::pow(std::sin(pan * pi / 2.0), 2.0);
}

struct Measured {
    explicit Measured(const audiograph::Sound& sound)
    {
        const size_t n = sound.frameCount();
        left.resize(n);
        right.resize(n);
        for (size_t i = 0; i < n; ++i) {
            left[i] = sound.samples[2 * i] / 32767.0;
            right[i] = sound.samples[2 * i + 1] / 32767.0;
        }
    }

    double mono(size_t i) const { return left[i] + right[i]; }
    size_t frameAt(double t) const { return static_cast<size_t>(std::lround(t * rate)); }

    // Mean frequency over [t0, t1] from rising zero crossings of the mono signal, smoothed over
    // 15 frames against the static, with hysteresis; the crossing times interpolated.
    std::optional<double> hz(double t0, double t1) const
    {
        const size_t a = frameAt(t0) + 7;
        const size_t b = std::min(frameAt(t1), left.size() - 8);
        auto smooth = [&](size_t i) {
            double sum = 0.0;
            for (size_t k = i - 7; k <= i + 7; ++k)
                sum += mono(k);
            return sum / 15.0;
        };
        std::vector<double> crossings;
        bool armed = false;
        double previous = smooth(a);
        for (size_t i = a + 1; i < b; ++i) {
            const double s = smooth(i);
            if (s < -0.1)
                armed = true;
            if (armed && previous < 0.0 && s >= 0.0) {
                crossings.push_back(static_cast<double>(i - 1) + previous / (previous - s));
                armed = false;
            }
            previous = s;
        }
        if (crossings.size() < 3)
            return std::nullopt;
        return (crossings.size() - 1) / ((crossings.back() - crossings.front()) / rate);
    }

    // Amplitude of the component at `hz` over [t0, t1] (Goertzel), of the mono signal.
    double amplitudeAt(double hz, double t0, double t1) const
    {
        const size_t a = frameAt(t0);
        const size_t b = frameAt(t1);
        const double w = 2.0 * pi * hz / rate;
        double s1 = 0.0;
        double s2 = 0.0;
        for (size_t i = a; i < b; ++i) {
            const double s0 = mono(i) + 2.0 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
        return 2.0 * std::sqrt(power) / static_cast<double>(b - a);
    }

    // RMS of the third difference of the mono signal over [t0, t1]: white noise has plenty, a tone
    // of at most a few kHz very little.
    double roughness(double t0, double t1) const
    {
        const size_t a = std::max<size_t>(frameAt(t0), 3);
        const size_t b = std::min(frameAt(t1), left.size());
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) {
            const double d = mono(i) - 3.0 * mono(i - 1) + 3.0 * mono(i - 2) - mono(i - 3);
            sum += d * d;
        }
        return std::sqrt(sum / static_cast<double>(b - a));
    }

    double rightEnergyShare(double t0, double t1) const
    {
        double l = 0.0;
        double r = 0.0;
        for (size_t i = frameAt(t0); i < frameAt(t1); ++i) {
            l += left[i] * left[i];
            r += right[i] * right[i];
        }
        return r / (l + r);
    }

    // Where the mono signal jumps by more than `step` from one frame to the next (from silence
    // before the first), one time per cluster (jumps within 5 ms of each other are one click).
    std::vector<double> clicks(double step = 0.7) const
    {
        std::vector<double> at;
        for (size_t i = 0; i < left.size(); ++i) {
            if (std::abs(mono(i) - (i > 0 ? mono(i - 1) : 0.0)) <= step)
                continue;
            const double t = static_cast<double>(i) / rate;
            if (at.empty() || t - at.back() > 0.005)
                at.push_back(t);
        }
        return at;
    }

    std::vector<double> left;
    std::vector<double> right;
};

// The mean of the expected pitch over [t0, t1]: what zero crossings measure of a gliding tone.
double expectedMeanHz(double c, double t0, double t1)
{
    constexpr int steps = 400;
    double cycles = 0.0;
    for (int i = 0; i < steps; ++i)
        cycles += hzOf(g(c, xAtTime(t0 + (t1 - t0) * (i + 0.5) / steps)));
    return cycles / steps;
}

// ---- the mapping ----

TEST(AudioGraphMapping, PitchFollowsTheValueOnALogScaleAcrossTheView)
{
    const struct {
        const char* name;
        float value;
        bool beyond;
    } cases[] = {
        {"bottomOfTheView", -3.5f, false},
        {"middleLine", 0.0f, false},
        {"topOfTheView", 3.5f, false},
        {"oneUnitUp", 1.0f, false},
        {"oneAndThreeQuarters", 1.75f, false},
        {"justInsideTheBottom", -3.49f, false},
        {"justAboveTheTop", 3.5001f, true},
        {"farAbove", 1000.0f, true},
        {"farBelow", -1e6f, true},
        {"infinityIsHeldToo", INFINITY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const audiograph::Pitch pitch = audiograph::pitchOf(c.value);
        EXPECT_NEAR(pitch.hz, hzOf(c.value), 1e-9 * hzOf(c.value));
        EXPECT_EQ(pitch.beyondView, c.beyond);
    }
    // Each unit of the value is the same interval: 3/7 of an octave.
    EXPECT_NEAR(audiograph::pitchOf(1.0f).hz / audiograph::pitchOf(0.0f).hz, std::pow(2.0, 3.0 / 7.0), 1e-12);
    EXPECT_NEAR(
        audiograph::pitchOf(-2.0f).hz / audiograph::pitchOf(-3.0f).hz, std::pow(2.0, 3.0 / 7.0), 1e-12);
}

TEST(AudioGraphMapping, PanFollowsXWithEqualPower)
{
    const struct {
        const char* name;
        double x;
        double left;
        double right;
    } cases[] = {
        {"leftEdge", -2.0 * pi, 1.0, 0.0},
        {"beforeTheLeftEdge", -7.0, 1.0, 0.0},
        {"middle", 0.0, std::sqrt(0.5), std::sqrt(0.5)},
        {"quarter", -pi, std::cos(pi / 8.0), std::sin(pi / 8.0)},
        {"rightEdge", 2.0 * pi, 0.0, 1.0},
        {"lastSample", lastX, std::cos((lastX + 2.0 * pi) / (4.0 * pi) * pi / 2.0),
            std::sin((lastX + 2.0 * pi) / (4.0 * pi) * pi / 2.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const audiograph::Gains gains = audiograph::gainsOf(audiograph::panOf(c.x));
        EXPECT_NEAR(gains.left, c.left, 1e-12);
        EXPECT_NEAR(gains.right, c.right, 1e-12);
    }
}

TEST(AudioGraphMapping, XRunsFromTheFirstSampleToTheLastInThreeSeconds)
{
    EXPECT_EQ(audiograph::curveFrameCount(), 132300u);
    const struct {
        const char* name;
        double t;
    } cases[] = {{"start", 0.0}, {"aThird", 1.0}, {"half", 1.5}, {"nearTheEnd", 2.999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const trace::Point p = audiograph::curvePointAt(1.0f, static_cast<size_t>(std::lround(c.t * rate)));
        EXPECT_NEAR(p.x, xAtTime(c.t), 1e-5);
        ASSERT_TRUE(p.f.has_value());
        EXPECT_NEAR(*p.f, g(1.0, p.x), 1e-5 * std::max(1.0, std::abs(g(1.0, p.x))));
    }
    EXPECT_FALSE(
        audiograph::curvePointAt(1.0f, static_cast<size_t>(std::lround(timeOfX(-pi / 2.0) * rate))).f)
        << "no value on a pole";
}

// ---- the curve's sound, measured ----

struct Constant {
    const char* name;
    float c;
};
constexpr Constant constants[] = {{"cOne", 1.0f}, {"cMinusHalf", -0.5f}, {"cTwo", 2.0f}};

TEST(AudioGraphCurve, LastsThreeSecondsInStereoAndFadesInAndOut)
{
    const audiograph::Sound sound = audiograph::curveSound(1.0f);
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.frameCount(), 132300u);
    EXPECT_EQ(sound.samples[0], 0);
    EXPECT_EQ(sound.samples[1], 0);
    const Measured m(sound);
    EXPECT_LT(std::abs(m.mono(sound.frameCount() - 1)), 0.001);
    EXPECT_GT(m.roughness(0.02, 0.1) + m.amplitudeAt(hzOf(g(1.0, xAtTime(0.05))), 0.02, 0.1), 0.1)
        << "it sounds right after the fade";
}

TEST(AudioGraphCurve, PitchFollowsTheValue)
{
    // Points away from the poles (the tone is silent beside them), some of them beyond the view.
    const double xs[] = {-6.0, -5.5, -5.0, -4.4, -3.9, -3.3, -2.6, -2.0, -1.3, -0.7, -0.2, 0.3, 0.9, 1.3, 1.9,
        2.4, 3.0, 3.6, 4.1, 4.45, 5.0, 5.5, 5.85};
    for (const auto& k : constants) {
        const Measured m(audiograph::curveSound(k.c));
        for (const double x : xs) {
            SCOPED_TRACE(std::string(k.name) + " at x = " + std::to_string(x));
            const double t = timeOfX(x);
            const std::optional<double> hz = m.hz(t - 0.02, t + 0.02);
            ASSERT_TRUE(hz.has_value());
            EXPECT_NEAR(*hz, expectedMeanHz(k.c, t - 0.02, t + 0.02), 0.015 * *hz) << "g = " << g(k.c, x);
        }
    }
}

TEST(AudioGraphCurve, BeyondTheViewTheOctaveJoinsTheEdgePitch)
{
    const struct {
        const char* name;
        float c;
        double x; // the middle of a stretch of 15 ms that lies wholly beyond the view, or inside it
    } cases[] = {
        {"cOneBelowTheViewLeftOfMinusHalfPi", 1.0f, -1.655},
        {"cOneAboveTheViewLeftOfHalfPi", 1.0f, 1.49},
        {"cTwoAboveTheViewRightOfMinusHalfPi", 2.0f, -1.45},
        {"cOneInsideTheView", 1.0f, 0.3},
        {"cMinusHalfInsideTheView", -0.5f, -3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured m(audiograph::curveSound(c.c));
        const double t = timeOfX(c.x);
        const double t0 = t - 0.0075;
        const double t1 = t + 0.0075;
        const double value = g(c.c, c.x);
        const bool beyond = std::abs(g(c.c, xAtTime(t0))) > 3.5 && std::abs(g(c.c, xAtTime(t1))) > 3.5;
        ASSERT_EQ(beyond, std::abs(value) > 3.5) << "the stretch lies on one side of the edge";
        const double hz = beyond ? (value > 0 ? 1600.0 : 200.0) : hzOf(value);
        const double fundamental = m.amplitudeAt(hz, t0, t1);
        const double octave = m.amplitudeAt(2.0 * hz, t0, t1);
        if (beyond) {
            EXPECT_NEAR(m.hz(t0, t1).value_or(0.0), hz, 0.01 * hz);
            EXPECT_NEAR(octave / fundamental, 0.5, 0.08);
        } else {
            EXPECT_LT(octave / fundamental, 0.1);
        }
    }
}

TEST(AudioGraphCurve, PanMovesFromLeftToRight)
{
    for (const auto& k : constants) {
        const Measured m(audiograph::curveSound(k.c));
        for (const double x : {-6.0, -4.0, -2.0, 0.3, 2.0, 3.0, 5.8}) {
            SCOPED_TRACE(std::string(k.name) + " at x = " + std::to_string(x));
            const double t = timeOfX(x);
            EXPECT_NEAR(m.rightEnergyShare(t - 0.005, t + 0.005), rightShare(x), 0.01);
        }
    }
}

TEST(AudioGraphCurve, StaticPlaysExactlyWhereTheValueIsNegative)
{
    for (const auto& k : constants) {
        const Measured m(audiograph::curveSound(k.c));
        // Every 5 ms window: static where g < 0 throughout it, none where g > 0 throughout it (a
        // window that holds a change of sign, or a pole, may have either).
        int noisy = 0;
        int quiet = 0;
        for (double t = 0.015; t + 0.02 < seconds; t += 0.005) {
            const double t0 = t;
            const double t1 = t + 0.005;
            const double a = g(k.c, xAtTime(t0 - 0.003));
            const double b = g(k.c, xAtTime(t1 + 0.003));
            const double mid = g(k.c, xAtTime((t0 + t1) / 2.0));
            if ((a < 0) != (b < 0) || (a < 0) != (mid < 0))
                continue;
            SCOPED_TRACE(std::string(k.name) + " at t = " + std::to_string(t)
                + ", x = " + std::to_string(xAtTime(t)) + ", g = " + std::to_string(mid));
            const double rough = m.roughness(t0, t1);
            if (mid < 0) {
                EXPECT_GT(rough, 0.15);
                ++noisy;
            } else {
                EXPECT_LT(rough, 0.05);
                ++quiet;
            }
        }
        EXPECT_GT(noisy, 100) << k.name;
        EXPECT_GT(quiet, 100) << k.name;
    }
}

TEST(AudioGraphCurve, ClicksMarkThePolesTheCurveJumpsAcross)
{
    const double poles[] = {-1.5 * pi, -0.5 * pi, 0.5 * pi, 1.5 * pi};
    for (const auto& k : constants) {
        SCOPED_TRACE(k.name);
        const std::vector<double> clicks = Measured(audiograph::curveSound(k.c)).clicks();
        ASSERT_EQ(clicks.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(clicks[i], timeOfX(poles[i]), 0.001) << "pole " << i;
    }
}

TEST(AudioGraphCurve, AFlatCurveIsOneSteadyToneWithoutStaticOrClicks)
{
    // C = 0: g is 0 wherever it is defined; beside the poles it is still undefined, and the tone
    // pauses there, but the curve does not jump, so nothing clicks.
    const audiograph::Sound sound = audiograph::curveSound(0.0f);
    const Measured m(sound);
    EXPECT_TRUE(m.clicks(0.3).empty());
    EXPECT_TRUE(audiograph::curveClickFrames(0.0f).empty());
    for (const double x : {-5.0, -2.0, 0.0, 3.0, 5.5}) {
        SCOPED_TRACE(x);
        const double t = timeOfX(x);
        EXPECT_NEAR(m.hz(t - 0.02, t + 0.02).value_or(0.0), hzOf(0.0), 0.005 * hzOf(0.0));
        EXPECT_LT(m.roughness(t - 0.01, t + 0.01), 0.05);
    }
}

// ---- a trace step's tone ----

TEST(AudioGraphStep, ATenthOfASecondAtTheValuesPitchOrAClickAtAPole)
{
    const struct {
        const char* name;
        trace::Point point;
        double hz; // 0 for the click
        bool octave;
        bool rough;
    } cases[] = {
        {"middle", {0.0168134626f, 0.0f}, hzOf(0.0), false, false},
        {"positive", {-5.93318558f, 1.25f}, hzOf(1.25), false, false},
        {"negative", {-5.23318577f, -0.5f}, hzOf(-0.5), false, true},
        {"aboveTheView", {1.41681349f, 4.5f}, 1600.0, true, false},
        {"belowTheView", {1.76681352f, -10.0f}, 200.0, true, true},
        {"undefined", {-1.56318665f, std::nullopt}, 0.0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const audiograph::Sound sound = audiograph::stepSound(c.point);
        ASSERT_EQ(sound.frameCount(), 4410u);
        const Measured m(sound);
        EXPECT_NEAR(m.rightEnergyShare(0.0, 0.1), rightShare(c.point.x), 0.01);
        if (c.hz == 0.0) {
            EXPECT_EQ(m.clicks().size(), 1u);
            EXPECT_GT(std::abs(m.mono(0)), 0.7) << "the click comes at once";
            EXPECT_LT(m.roughness(0.005, 0.1), 0.001) << "and then nothing";
            continue;
        }
        EXPECT_EQ(sound.samples[0], 0) << "faded in";
        EXPECT_LT(std::abs(m.mono(4409)), 0.002) << "faded out";
        EXPECT_NEAR(m.hz(0.01, 0.09).value_or(0.0), c.hz, 0.005 * c.hz);
        const double ratio = m.amplitudeAt(2.0 * c.hz, 0.01, 0.09) / m.amplitudeAt(c.hz, 0.01, 0.09);
        if (c.octave)
            EXPECT_NEAR(ratio, 0.5, 0.05);
        else
            EXPECT_LT(ratio, 0.05);
        if (c.rough)
            EXPECT_GT(m.roughness(0.01, 0.09), 0.15);
        else
            EXPECT_LT(m.roughness(0.01, 0.09), 0.05);
        EXPECT_TRUE(m.clicks().empty());
    }
}

} // namespace
