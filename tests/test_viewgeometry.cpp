// The picture pane's fit and zoom arithmetic, without a window.

#include "viewgeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

const QSize kPane(480, 367);

TEST(RoundHalfEven, halvesGoToTheEvenNeighbour)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {
        {2.5, 2},     {3.5, 4},     {345.5, 346}, {414.5, 414}, {497.5, 498}, {691.2, 691},
        {994.8, 995}, {0.49, 0},    {0.51, 1},    {-0.5, 0},    {-1.5, -2},   {-2.6, -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(FitPicture, keepsProportionsAndCentresInThePane)
{
    const struct {
        QSize picture;
        QSize pane;
        QRect fitted;
    } cases[] = {
        // Wide: the width fills the pane, k = 0.48, 0.48 * 500 = 240.
        {{1000, 500}, kPane, {0, 63, 480, 240}},
        // Tall: trunc(367 / 1000 * 500) = 183, centred at (480 - 183) div 2.
        {{500, 1000}, kPane, {148, 0, 183, 367}},
        // Smaller than the pane: enlarged to fit, like a larger one.
        {{100, 50}, kPane, {0, 63, 480, 240}},
        // The pane's own proportions: fills it exactly.
        {{960, 734}, kPane, {0, 0, 480, 367}},
        // The height is truncated, not rounded: 480 / 7 * 5 = 342.86.
        {{7, 5}, kPane, {0, 12, 480, 342}},
        {{6000, 4000}, kPane, {0, 23, 480, 320}},
        // An odd leftover puts the extra pixel below or right.
        {{1000, 500}, {480, 368}, {0, 64, 480, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPicture(c.picture, c.pane), c.fitted) << c.picture.width() << "x" << c.picture.height();
}

TEST(FitPicture, pictureWithoutPixels_fitsAsAnEmptyRectangle)
{
    // A zero-byte file holds no picture: nothing to scale, nothing to divide by.
    for (const QSize picture : {QSize(0, 0), QSize(), QSize(0, 10), QSize(10, 0)}) {
        const QRect fitted = FitPicture(picture, kPane);
        EXPECT_TRUE(fitted.isEmpty());
        EXPECT_EQ(fitted.topLeft(), QPoint(0, 0));
    }
    EXPECT_TRUE(FitPicture(QSize(1000, 500), QSize(0, 0)).isEmpty());
}

TEST(ZoomIn, stepsByAFifthUntilThePictureIsShownAtItsOwnSize)
{
    const QSize picture(1000, 500);
    const std::vector<QSize> expected = {{576, 288}, {691, 346}, {829, 414}, {995, 498}, {1194, 597}};
    QSize shown(480, 240);
    for (const QSize& next : expected) {
        const auto step = ZoomIn(shown, picture);
        ASSERT_TRUE(step.has_value()) << "after " << shown.width();
        EXPECT_EQ(*step, next);
        shown = *step;
    }
    EXPECT_FALSE(ZoomIn(shown, picture).has_value());
}

TEST(ZoomIn, stopsOnlyWhenBothSidesReachThePicture)
{
    const QSize picture(1000, 500);
    EXPECT_FALSE(ZoomIn(QSize(1000, 500), picture).has_value());
    // One side short of the picture is still a step, which may overshoot the
    // other side by up to a fifth.
    EXPECT_EQ(ZoomIn(QSize(1000, 499), picture), QSize(1200, 600));
    EXPECT_EQ(ZoomIn(QSize(999, 500), picture), QSize(1199, 600));
    // A picture without pixels never zooms.
    EXPECT_FALSE(ZoomIn(QSize(0, 0), QSize(0, 0)).has_value());
    EXPECT_FALSE(ZoomIn(QSize(0, 0), QSize()).has_value());
}

TEST(ZoomOut, reducesByAQuarterWhileThePictureNeedsScrolling)
{
    const QSize picture(1000, 500);
    const struct {
        QSize shown;
        std::optional<QSize> next;
        bool fitsAfter;
    } cases[] = {
        // Fitted: already inside the pane, nothing happens.
        {{480, 240}, std::nullopt, false},
        {{480, 367}, std::nullopt, false},
        // Two steps in: 691 * 0.75 = 518.25, still wider than the pane.
        {{691, 346}, QSize(518, 259), false},
        // 518 * 0.75 = 388.5 -> 388: inside the pane, so fitted again.
        {{518, 259}, QSize(388, 194), true},
        // Higher than the pane but not wider still counts as not fitting.
        {{400, 400}, QSize(300, 150), true},
    };
    for (const auto& c : cases) {
        const auto step = ZoomOut(c.shown, kPane, picture);
        EXPECT_EQ(step, c.next) << c.shown.width() << "x" << c.shown.height();
        if (step) {
            EXPECT_EQ(FitsInPane(*step, kPane), c.fitsAfter) << c.shown.width();
        }
    }
    EXPECT_FALSE(ZoomOut(QSize(691, 346), kPane, QSize(0, 0)).has_value());
}

TEST(FitsInPane, edgesCount)
{
    EXPECT_TRUE(FitsInPane(QSize(480, 367), kPane));
    EXPECT_FALSE(FitsInPane(QSize(481, 367), kPane));
    EXPECT_FALSE(FitsInPane(QSize(480, 368), kPane));
    EXPECT_TRUE(FitsInPane(QSize(0, 0), kPane));
}

TEST(PlaceZoomAtPoint, thePointUnderThePointerStaysWhereThePictureAllows)
{
    const struct {
        QPoint pointer;
        QRect before;  // the picture on the pane before the step
        QSize after;
        ZoomPlacement placed;
    } cases[] = {
        // The centre of a fitted picture: scrolled across, moved up within the pane.
        {{240, 183}, {0, 63, 480, 240}, {576, 288}, {{0, 39}, {48, 0}}},
        {{0, 0}, {-48, 39, 576, 288}, {691, 346}, {{0, 47}, {58, 0}}},
        // At the picture's own top-left corner nothing scrolls.
        {{0, 63}, {0, 63, 480, 240}, {576, 288}, {{0, 63}, {0, 0}}},
        // At its right edge the pane scrolls by all that was added.
        {{479, 100}, {0, 63, 480, 240}, {576, 288}, {{0, 56}, {96, 0}}},
        // At the far corner the pane scrolls as far as it can.
        {{479, 366}, {-714, -230, 1194, 597}, {1433, 717}, {{0, 0}, {953, 350}}},
        // Past that the pane stops at the picture's far edge.
        {{0, 0}, {-953, -350, 1433, 717}, {1075, 538}, {{0, 0}, {595, 171}}},
        // Zooming out, the point stays while the picture still needs scrolling.
        {{240, 183}, {-357, -115, 1194, 597}, {896, 448}, {{0, 0}, {208, 41}}},
        // A picture shown at no size moves nowhere.
        {{10, 10}, {0, 0, 0, 0}, {0, 0}, {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x() << "," << c.pointer.y() << " " << c.before.width() << "->"
                                        << c.after.width());
        const ZoomPlacement placed = PlaceZoomAtPoint(c.pointer, c.before.topLeft(), c.before.size(), c.after, kPane);
        EXPECT_EQ(placed.position, c.placed.position);
        EXPECT_EQ(placed.scroll, c.placed.scroll);
        // Wherever the pane did not have to stop, the point is where it was.
        const QPoint shown = placed.position - placed.scroll;
        const double fx = double(c.pointer.x() - c.before.x()) / std::max(c.before.width(), 1);
        if (c.after.width() > kPane.width() && placed.scroll.x() > 0 && placed.scroll.x() < c.after.width() - kPane.width()) {
            EXPECT_NEAR(shown.x() + fx * c.after.width(), c.pointer.x(), 1.0);
        }
    }
}

}  // namespace
