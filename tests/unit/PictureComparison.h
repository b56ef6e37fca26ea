#pragma once

// Compares a picture the program drew with a reference picture of the same thing.

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// How two pictures of the same thing may differ. A pixel is settled in a picture where its 3 x 3
// neighbourhood has one colour: inside a shape or out of all of them. Where both pictures are
// settled they must agree to within `rounding` levels. Only antialiased edge pixels, unsettled in
// one picture or the other, may differ more, by up to `edgeTolerance` levels of 255 in any
// channel: the program draws the curve as convex pieces that overlap, and where two pieces' edges
// cross a pixel the two partial coverages blend to a little less or more than the union's one
// edge would. Such pixels must stay few: at most `edgeShare` of the reference's edge pixels (a
// curve half a pixel out of place would make most of them differ).
struct Comparison {
    static constexpr int rounding = 2;
    static constexpr int edgeTolerance = 80;
    static constexpr double edgeShare = 0.08; // measured: at most 5.3 % (C = -2)
    int settledBothDiffering = 0;
    int edgeBeyondTolerance = 0;
    int edgeDiffering = 0;
    int referenceEdgePixels = 0;
    QRect where;
    std::string examples; // the first few pixels beyond the tolerance
};

inline int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

inline bool settledAt(const QImage& image, int x, int y)
{
    const QRgb here = image.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height()
                && image.pixel(px, py) != here)
                return false;
        }
    return true;
}

inline Comparison compare(const QImage& program, const QImage& reference)
{
    Comparison result;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const bool referenceSettled = settledAt(reference, x, y);
            result.referenceEdgePixels += !referenceSettled;
            const QRgb a = program.pixel(x, y), b = reference.pixel(x, y);
            const int difference = channelDifference(a, b);
            if (difference <= Comparison::rounding)
                continue;
            result.where |= QRect(x, y, 1, 1);
            if (referenceSettled && settledAt(program, x, y))
                ++result.settledBothDiffering;
            else if (difference > Comparison::edgeTolerance)
                ++result.edgeBeyondTolerance;
            else {
                ++result.edgeDiffering;
                continue;
            }
            if (result.settledBothDiffering + result.edgeBeyondTolerance <= 6)
                result.examples += " (" + std::to_string(x) + ", " + std::to_string(y)
                    + "): " + QColor::fromRgba(a).name(QColor::HexArgb).toStdString() + " against "
                    + QColor::fromRgba(b).name(QColor::HexArgb).toStdString() + ";";
        }
    return result;
}

// What every picture test asks of a comparison.
inline void expectAlike(const Comparison& result)
{
    EXPECT_EQ(result.settledBothDiffering, 0) << "pixels away from every edge that differ";
    EXPECT_EQ(result.edgeBeyondTolerance, 0) << "edge pixels that differ by more than the tolerance";
    EXPECT_LE(result.edgeDiffering, Comparison::edgeShare * result.referenceEdgePixels)
        << "edge pixels that differ, of " << result.referenceEdgePixels;
}
