// The numbers of trace mode: the points the keys step to, their values in the curve's steps,
// the poles, and the texts said and shown.

#include "Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The curve's worked example for C = 1 gives each sample's value through its Y on bounds of
// height 200: f = (Y - 100) / 200 * 7.
struct SampleRow {
    const char* name;
    int index;
    float x;
    float y;
    const char* spoken;
};

const SampleRow samples[] = {
    {"first", 0, -6.28318548f, 100.0f, "x equals -6.28, f equals 0.00"},
    {"second", 1, -5.93318558f, 98.2421951f, "x equals -5.93, f equals -0.06"},
    {"leftOfMinusHalfPi", 13, -1.7331866f, -0.620254517f, "x equals -1.73, f equals -3.52"},
    {"rightOfMinusHalfPi", 14, -1.38318658f, 208.807343f, "x equals -1.38, f equals 3.81"},
    {"nearestZero", 18, 0.0168134626f, 128.574112f, "x equals 0.02, f equals 1.00"},
    {"leftOfHalfPi", 22, 1.41681349f, 229.925781f, "x equals 1.42, f equals 4.55"},
    {"rightOfHalfPi", 23, 1.76681352f, 18.5606308f, "x equals 1.77, f equals -2.85"},
    {"last", 35, 5.96681261f, 98.4324341f, "x equals 5.97, f equals -0.05"},
};

TEST(Trace, SamplesAreTheCurvesPointsWithTheirValues)
{
    for (const auto& row : samples) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trace::sampleX(row.index), row.x);
        const trace::Point p = trace::pointAt(1.0f, row.index * trace::stepsPerSample);
        EXPECT_EQ(p.x, row.x);
        ASSERT_TRUE(p.f.has_value());
        EXPECT_NEAR(*p.f, (row.y - 100.0f) / 200.0f * 7.0f, 1e-4f);
        EXPECT_EQ(trace::spokenText(p), row.spoken);
    }
}

TEST(Trace, TenthsLieBetweenSamplesWithTheFormulasValueThere)
{
    // Reference: x a tenth of the step (0.35) further per position, g = C tan(x) / x in double.
    const struct {
        const char* name;
        float c;
        int position;
    } rows[] = {
        {"oneTenthIn", 1.0f, 1},
        {"halfway", -2.0f, 75},
        {"justBeforeAPole", 1.0f, 134},
        {"justAfterAPole", 1.0f, 136},
        {"nineTenthsToTheLast", 0.5f, 349},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int sample = row.position / 10;
        const double x = trace::sampleX(sample) + 0.035 * (row.position % 10);
        const trace::Point p = trace::pointAt(row.c, row.position);
        EXPECT_NEAR(p.x, x, 1e-4);
        ASSERT_TRUE(p.f.has_value());
        const double g = row.c * std::tan(static_cast<double>(p.x)) / static_cast<double>(p.x);
        EXPECT_NEAR(*p.f, g, std::abs(g) * 1e-5 + 1e-6);
    }
}

TEST(Trace, UndefinedOnlyAtThePositionNearestEachPole)
{
    // -3 pi / 2, -pi / 2, pi / 2 and 3 pi / 2 fall within 0.0175 of these positions; no sample
    // lies so near a pole.
    const int nearPoles[] = {45, 135, 224, 314};
    for (int position = 0; position <= trace::lastPosition; ++position) {
        const bool expected
            = std::find(std::begin(nearPoles), std::end(nearPoles), position) != std::end(nearPoles);
        EXPECT_EQ(!trace::pointAt(1.0f, position).f.has_value(), expected) << "position " << position;
    }
    const trace::Point pole = trace::pointAt(1.0f, 135);
    EXPECT_NEAR(pole.x, -M_PI / 2, 0.0175);
    EXPECT_EQ(trace::spokenText(pole), "x equals -1.56, f undefined");
    EXPECT_EQ(trace::labelText(pole), "x = -1.56, f(x) undefined");
}

TEST(Trace, KeysStepBySampleOrTenthWithinTheEnds)
{
    const struct {
        const char* name;
        int (*step)(int);
        int from;
        int to;
    } rows[] = {
        {"nextSampleFromASample", trace::nextSample, 0, 10},
        {"nextSampleFromBetween", trace::nextSample, 13, 20},
        {"nextSampleAtTheEnd", trace::nextSample, 350, 350},
        {"previousSampleFromASample", trace::previousSample, 20, 10},
        {"previousSampleFromBetween", trace::previousSample, 13, 10},
        {"previousSampleAtTheStart", trace::previousSample, 0, 0},
        {"nextTenth", trace::nextTenth, 13, 14},
        {"nextTenthAtTheEnd", trace::nextTenth, 350, 350},
        {"previousTenth", trace::previousTenth, 10, 9},
        {"previousTenthAtTheStart", trace::previousTenth, 0, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.step(row.from), row.to) << row.name;
}

TEST(Trace, PointerXIsHeldToTheCurvesEnds)
{
    EXPECT_EQ(trace::pointAtX(1.0f, -100.0).x, trace::sampleX(0));
    EXPECT_EQ(trace::pointAtX(1.0f, 6.2).x, trace::sampleX(35)) << "the curve ends short of 2 pi";
    const trace::Point p = trace::pointAtX(2.0f, 1.0);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(trace::labelText(p), "x = 1.00, f(x) = 3.11"); // 2 tan(1) = 3.1148
}

TEST(Trace, AtZeroThePointerReadsTheValueTheCurvePassesThrough)
{
    // (C / x) tan(x) is 0 / 0 at x = 0, but tends to C, and the drawn curve runs straight through
    // there. Only the poles of the tangent are undefined.
    struct Row {
        const char* name;
        float c;
        double x;
        const char* label;
    };
    const Row rows[] = {
        {"zeroAtOne", 1.0f, 0.0, "x = 0.00, f(x) = 1.00"},
        {"minusZeroAtOne", 1.0f, -0.0, "x = 0.00, f(x) = 1.00"},
        {"zeroAtMinusOnePointFive", -1.5f, 0.0, "x = 0.00, f(x) = -1.50"},
        {"zeroAtZero", 0.0f, 0.0, "x = 0.00, f(x) = 0.00"},
        {"justRightOfZero", 1.0f, 0.05, "x = 0.05, f(x) = 1.00"},
        {"justLeftOfZero", 1.0f, -0.05, "x = -0.05, f(x) = 1.00"},
        // So close to 0 that C / x is beyond every float.
        {"tinyBesideZero", 2.0f, 1e-45, "x = 0.00, f(x) = 2.00"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(trace::labelText(trace::pointAtX(row.c, row.x)), row.label) << row.name;
}

TEST(Trace, ValuesThatRoundToNothingAreReadAsZero)
{
    // C = -1 at the first sample: g is about -2.8e-8.
    EXPECT_EQ(trace::labelText(trace::pointAt(-1.0f, 0)), "x = -6.28, f(x) = 0.00");
}

} // namespace
