// Decoded pictures held under one budget, as a gallery's thumbnails are: a
// column of pictures in a scroll area, far more of them than the budget
// holds, decoded as the gallery decodes them (those in view first, the rest
// in the background) and scrolled through.

#include "errors.h"
#include "picturebudget.h"
#include "widgets.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kCount = 12;
constexpr QSize kSize(100, 100);
constexpr qint64 kPictureBytes = 100 * 100 * 3;

// Picture i is filled with a colour of its own.
QImage pictureNumber(int i)
{
    QImage picture(kSize, QImage::Format_RGB888);
    picture.fill(QColor(10 * i, 255 - 10 * i, 128));
    return picture;
}

class Budget : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < kCount; ++i) {
            auto* image = new platform::ClickableImage(page);
            image->setFixedSize(kSize);
            column->addWidget(image);
            images.push_back(image);
            image->setDeferredImage(kSize, [this, image, i] { decode(image, i); });
        }
        area.setWidget(page);
        area.resize(kSize.width() + 40, 150);  // a picture and a half in view
        area.show();
        QApplication::processEvents();
    }

    // What the gallery does when a picture is first needed.
    void decode(platform::ClickableImage* image, int i)
    {
        if (!budget.makeRoom(image)) {
            image->deferAgain();
            return;
        }
        ++decodes;
        image->setImage(pictureNumber(i));
        budget.hold(image);
    }

    int held() const
    {
        int count = 0;
        for (const platform::ClickableImage* image : images)
            count += !image->hasDeferredImage();
        return count;
    }

    void scrollTo(int value)
    {
        area.verticalScrollBar()->setValue(value);
        // What the screen gets: the view painted as it now stands.
        area.viewport()->grab();
    }

    platform::PictureBudget budget{4 * kPictureBytes};
    QScrollArea area;
    std::vector<platform::ClickableImage*> images;
    int decodes = 0;
};

// The background pass decodes while there is room, then leaves the rest to
// be decoded when they come into view; scrolling through them all holds no
// more than the budget, and each picture shown is its own.
TEST_F(Budget, holdsNoMoreThanItsShareAndShowsEachPictureWhenInView)
{
    area.viewport()->grab();
    for (platform::ClickableImage* image : images)
        image->image();
    EXPECT_EQ(held(), 4);
    EXPECT_LE(budget.used(), 4 * kPictureBytes);

    for (int value = 0; value <= area.verticalScrollBar()->maximum(); value += 50) {
        scrollTo(value);
        EXPECT_LE(budget.used(), 4 * kPictureBytes) << value;
        for (int i = 0; i < kCount; ++i) {
            const QRect place(images[size_t(i)]->pos(), kSize);
            const QRect view(0, value, area.viewport()->width(), area.viewport()->height());
            if (place.intersects(view)) {
                ASSERT_FALSE(images[size_t(i)]->hasDeferredImage()) << value << " " << i;
                EXPECT_EQ(images[size_t(i)]->image(), pictureNumber(i)) << i;
            }
        }
    }
    EXPECT_LE(held(), 4);
    // Back at the top, the first picture is decoded again, the same as before.
    scrollTo(0);
    EXPECT_EQ(images[0]->image(), pictureNumber(0));
    EXPECT_GT(decodes, kCount);
}

// A picture that alone needs more than the budget is refused from its size;
// pictures in view that together need more are refused when decoded.
TEST_F(Budget, refusesWhatCannotFitEvenAlone)
{
    EXPECT_NO_THROW(budget.admit(QSize(200, 200)));
    EXPECT_THROW(budget.admit(QSize(1000, 1000)), platform::JpegError);

    platform::PictureBudget small{kPictureBytes};
    images[0]->image();
    ASSERT_TRUE(small.makeRoom(images[0]));
    small.hold(images[0]);
    ASSERT_FALSE(images[1]->visibleRegion().isEmpty());  // half in view
    EXPECT_THROW(small.makeRoom(images[1]), platform::JpegError);
    // Out of view, a picture waits instead.
    EXPECT_FALSE(small.makeRoom(images[5]));
}

}  // namespace
