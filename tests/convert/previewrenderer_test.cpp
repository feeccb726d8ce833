#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "convert/previewrenderer.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

struct FitCase {
    QSize picture;
    int width;
    QSize cell;
    QSize expected;  // columns x rows, worked out by hand below
};

// Columns: the whole cells in the width. Rows: columns x height / width / (cell height / cell
// width), rounded, at least one.
TEST(FitColumnsAndRows, KeepsThePicturesProportionsWithTheCellsOwn) {
    const FitCase cases[] = {
        // 800 / 8 = 100 columns; 100 x 3000 / 4000 / 2 = 37.5, rounded up to 38.
        {{4000, 3000}, 800, {8, 16}, {100, 38}},
        // 805 / 7 = 115; 115 x 480 / 640 / 2 = 43.125 -> 43.
        {{640, 480}, 805, {7, 14}, {115, 43}},
        // A tall picture: 300 / 10 = 30; 30 x 1000 / 100 / 2 = 150.
        {{100, 1000}, 300, {10, 20}, {30, 150}},
        // Cells 13 / 6 times taller than wide: 600 / 6 = 100; 100 x 6 / 13 = 46.15 -> 46.
        {{1000, 1000}, 600, {6, 13}, {100, 46}},
        // Square cells keep the picture's own shape: 50 x 200 / 400 = 25.
        {{400, 200}, 500, {10, 10}, {50, 25}},
        // Narrower than one cell, and a strip that would round to no rows: one of each.
        {{2, 1}, 5, {10, 20}, {1, 1}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitColumnsAndRows(c.picture, c.width, c.cell), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.width;
    }
}

class PreviewRendererTest : public ::testing::Test {
protected:
    QString Source(const QString& name, const QImage& picture) {
        const QString path = folder_.filePath(name);
        testing::SavePng(picture, path);
        return path;
    }
    static PreviewRequest Request(const QString& source, const QString& ramp) {
        PreviewRequest request;
        request.source = source;
        request.drawing.ramp = ramp;
        return request;
    }

    QTemporaryDir folder_;
    PreviewRenderer renderer_;
    QSignalSpy rendered_{&renderer_, &PreviewRenderer::rendered};
};

// Of requests made while one is drawn, only the last is shown; the one being drawn is dropped.
// The whole picture in the room: the width's columns when their rows fit the height, else the
// most columns whose rounded rows do. Cells 8 x 16 (ratio 2) throughout.
TEST(FitWholeColumnsAndRows, KeepsTheWholePictureInSight) {
    const struct {
        QSize picture, room, expected;
    } cases[] = {
        // 800 / 8 = 100 columns would take round(100 x 300 / 800) = 38 rows; 400 / 16 = 25 fit:
        // 67 x 0.375 = 25.1 rounds to 25, 68 x 0.375 = 25.5 to 26.
        {{400, 300}, {800, 400}, {67, 25}},
        // 50 columns take round(18.75) = 19 rows of the 62 there are: the width decides.
        {{400, 300}, {400, 1000}, {50, 19}},
        // Tall: each column brings 1000 / 100 / 2 = 5 rows; 25 rows hold 5 columns.
        {{100, 1000}, {800, 400}, {5, 25}},
        // A room smaller than a cell still shows one.
        {{400, 300}, {4, 4}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWholeColumnsAndRows(c.picture, c.room, QSize(8, 16)), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.room.width() << "x"
            << c.room.height();
}

TEST_F(PreviewRendererTest, OnlyTheNewestRequestIsShown) {
    const QString small = Source("small.png", testing::SmallPicture());
    renderer_.Request(Request(small, QStringLiteral(" .:+H#W@")));
    renderer_.Request(Request(small, QStringLiteral(" x")));
    renderer_.Request(Request(small, QStringLiteral(" #")));
    ASSERT_TRUE(rendered_.wait(10'000));
    EXPECT_FALSE(rendered_.wait(300)) << "an older request was shown too";
    ASSERT_EQ(rendered_.size(), 1);
    const auto result = rendered_.at(0).at(0).value<PreviewResult>();
    EXPECT_EQ(result.request.drawing.ramp, QStringLiteral(" #"));
    // Black and grey 128 are darker than the middle of " #"; white is not.
    EXPECT_EQ(result.coloured.value().text, QByteArray("# \r\n #\r\n\r\n"));
}

// The picture read for one request serves the next unless the file changed meanwhile.
TEST_F(PreviewRendererTest, AChangedFileIsReadAgain) {
    const QString path = Source("p.png", testing::SmallPicture());
    renderer_.Request(Request(path, QStringLiteral(" #")));
    ASSERT_TRUE(rendered_.wait(10'000));
    testing::SavePng(testing::MakePicture(3, 2, {{1, 1, qRgb(0, 0, 0)}}), path);
    renderer_.Request(Request(path, QStringLiteral(" #")));
    ASSERT_TRUE(rendered_.wait(10'000));
    EXPECT_EQ(rendered_.at(1).at(0).value<PreviewResult>().coloured.value().text,
              QByteArray("# \r\n\r\n"));
}

TEST_F(PreviewRendererTest, APictureThatCannotBeReadGivesItsReason) {
    const QString missing = folder_.filePath(QStringLiteral("gone.png"));
    renderer_.Request(Request(missing, QStringLiteral(" #")));
    ASSERT_TRUE(rendered_.wait(10'000));
    const auto result = rendered_.at(0).at(0).value<PreviewResult>();
    ASSERT_FALSE(result.coloured);
    EXPECT_FALSE(result.coloured.failure().isEmpty());
}

// The result itself at a stored Text Width past the widest made shows the run's refusal, in the
// run's words, whatever the picture (a small one could be drawn that wide); Fit is unaffected.
TEST_F(PreviewRendererTest, AStoredWidthPastTheLimitShowsTheRunsRefusal) {
    const QString small = Source("small.png", testing::SmallPicture());
    PreviewRequest actual = Request(small, QStringLiteral(" #"));
    actual.drawing.width = 100'000;
    renderer_.Request(actual);
    ASSERT_TRUE(rendered_.wait(10'000));
    const auto refused = rendered_.at(0).at(0).value<PreviewResult>();
    ASSERT_FALSE(refused.coloured);
    EXPECT_EQ(refused.coloured.failure(),
              QStringLiteral("The Text Width is too wide: a width of 100000 characters is more "
                             "than the 5000 this program makes."));
    PreviewRequest fit = actual;
    fit.columns = 4;
    renderer_.Request(fit);
    ASSERT_TRUE(rendered_.wait(10'000));
    EXPECT_TRUE(rendered_.at(1).at(0).value<PreviewResult>().coloured);
}

// A photo shown to fit some columns is decoded only as large as they need, yet the view learns
// its true size; the true result (Actual) then reads it whole. 800 x 600 at 40 columns with cells
// twice as tall: 40 x 600 / 800 / 2 = 15 rows.
TEST_F(PreviewRendererTest, AJpegFitToAViewIsDecodedAtTheViewsSizeAndWholeForTheResult) {
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(qRgb(30, 30, 30));
    const QString source = folder_.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo.save(source, "JPG"));
    PreviewRequest fit = Request(source, QStringLiteral(" #"));
    fit.columns = 40;
    renderer_.Request(fit);
    ASSERT_TRUE(rendered_.wait(10'000));
    const auto fitted = rendered_.at(0).at(0).value<PreviewResult>();
    EXPECT_EQ(fitted.pictureSize, QSize(800, 600));
    ASSERT_TRUE(fitted.coloured);
    EXPECT_EQ(fitted.coloured.value().columns(), 40);
    EXPECT_EQ(fitted.coloured.value().rows(), 15);

    renderer_.Request(Request(source, QStringLiteral(" #")));
    ASSERT_TRUE(rendered_.wait(10'000));
    const auto actual = rendered_.at(1).at(0).value<PreviewResult>();
    EXPECT_EQ(actual.pictureSize, QSize(800, 600));
    ASSERT_TRUE(actual.coloured);
    EXPECT_EQ(actual.coloured.value().columns(), 799);
    EXPECT_EQ(actual.coloured.value().rows(), 599);
}

}  // namespace
}  // namespace glyphcaster
