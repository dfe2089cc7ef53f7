/*
 * Loads the skin's images, cuts them into frames, answers hit tests and changes pixels in place.
 * Both kinds of load end in setImage, which drops the pixel cache that isOpaqueAt fills on first
 * use. The effects blur, mirror and tint go through rewrite, which copies the image's rows,
 * computes each pixel from a second copy and writes the result back. PixelsData holds rows bottom
 * first, while its callers pass points that count downwards; offsetOf converts between the two and
 * refuses points outside.
 */
#include "editor/Bitmap.h"

#include "editor/BmpReader.h"
#include "editor/PngReader.h"
#include "foundation/File.h"
#include "foundation/Logger.h"
#include "foundation/Random.h"

#include <algorithm>
#include <cstring>

namespace zevo
{

namespace
{

constexpr float byteScale = 0.003921569f;

// A byte read through byteScale comes back as the same byte, since the product is off by far less
// than half a step. The clamp catches sums beyond 1: a component of 1.2 gives 306 and is stored as
// 255.
uint8_t toByte(float component)
{
    return uint8_t(std::clamp(roundToInt32(component * 255.0f), 0, 255));
}

} // namespace

Bitmap::PixelsData::PixelsData(const Bitmap& bitmap, const Rect& r)
{
    // The region starts without rows and stays so after the early return below, where offsetOf
    // then refuses every point.
    region_ = Rect(Point(0, r.top), Point(r.width(), r.top));
    const platform::Image* image = bitmap.image_.get();
    if (!image || r.top < 0 || r.height() <= 0)
        return;
    width_ = image->width();
    const int32_t first = r.top;
    // Rows below the image are cut off: with r from 90 to 120 and an image 100 high, 10 rows are
    // held and the region ends at 100.
    const int32_t last = std::min(r.bottom, image->height());
    rows_ = std::max(last - first, 0);
    region_.bottom = r.top + rows_;
    buffer_.resize(size_t(rows_) * size_t(width_) * 4);
    image->beginAccess();
    for (int32_t k = 0; k < rows_; ++k)
        std::memcpy(&buffer_[size_t(rows_ - 1 - k) * size_t(width_) * 4], image->row(first + k),
                    size_t(width_) * 4);
}

// The base is built afresh instead of copied, so what it keeps for sharing belongs to the new
// object alone.
Bitmap::PixelsData::PixelsData(const PixelsData& other)
    : SharedObject(), buffer_(other.buffer_), width_(other.width_), rows_(other.rows_), region_(other.region_)
{
}

Bitmap::PixelsData::~PixelsData() = default;

int64_t Bitmap::PixelsData::offsetOf(const Point& p) const
{
    const int64_t x = p.x - region_.left;
    const int64_t y = p.y - region_.top;
    // Inside the rows held and the frame's width, so a read never reaches the next frame's pixels.
    if (x < 0 || y < 0 || y >= rows_ || x >= region_.width() || x >= width_)
        return -1;
    // Turns the row upside down: with 10 rows of width 100 and a region top of 20, the point (3,
    // 20) lies in the last stored row, at byte (9 * 100 + 3) * 4 = 3612.
    const int64_t offset = ((rows_ - 1 - y) * width_ + x) * 4;
    return offset + 4 <= int64_t(buffer_.size()) ? offset : -1;
}

Color Bitmap::PixelsData::getPixel(const Point& p) const
{
    const int64_t offset = offsetOf(p);
    if (offset < 0)
        return Color();
    const uint8_t* pixel = &buffer_[size_t(offset)];
    // The bytes lie as blue, green, red, alpha, but Color takes red first.
    return Color(float(pixel[2]) * byteScale, float(pixel[1]) * byteScale, float(pixel[0]) * byteScale,
                 float(pixel[3]) * byteScale);
}

void Bitmap::PixelsData::setPixel(const Point& p, const Color& color)
{
    const int64_t offset = offsetOf(p);
    if (offset < 0)
        return;
    uint8_t* pixel = &buffer_[size_t(offset)];
    pixel[0] = toByte(color.getBlue());
    pixel[1] = toByte(color.getGreen());
    pixel[2] = toByte(color.getRed());
    pixel[3] = toByte(color.getAlpha());
}

void Bitmap::PixelsData::writeBack(Bitmap& bitmap) const
{
    // The buffer's row length is the width at the time of the copy, so an image of another width
    // is left alone.
    platform::Image* image = bitmap.image_.get();
    if (!image || image->width() != width_)
        return;
    const int32_t first = region_.top;
    const int32_t rows = std::min(rows_, image->height() - first);
    image->beginAccess();
    for (int32_t k = 0; k < rows; ++k)
        std::memcpy(image->row(first + k), &buffer_[size_t(rows_ - 1 - k) * size_t(width_) * 4],
                    size_t(width_) * 4);
    image->endAccess();
}

Bitmap::Bitmap(const Rect& rect) : imageRect_(rect), frameRect_(rect)
{
}

Bitmap::Bitmap(int32_t width, int32_t height)
    : imageRect_(0, 0, width, height), frameRect_(0, 0, width, height)
{
}

Bitmap::Bitmap(std::unique_ptr<platform::Image> image, const Rect& rect)
    : image_(std::move(image)), imageRect_(rect), frameRect_(rect)
{
}

Bitmap::Bitmap(const File& file)
{
    if (!loadFile(file).isSuccess())
        if (Logger* logger = getLogger())
            logger->log(1, "Bitmap::loadFile");
    frameRect_ = imageRect_;
}

Bitmap::~Bitmap() = default;

// The frame rectangle is not touched, so a reload keeps the way the image is cut; the constructor
// sets it afterwards.
Error Bitmap::loadFile(const File& file)
{
    std::unique_ptr<platform::Image> image = readPngFile(file);
    if (!image)
        image = readBmpFile(file);
    if (!image)
        return ErrorImportFailed(__PRETTY_FUNCTION__, file);
    setImage(std::move(image));
    return NoError();
}

void Bitmap::setImage(std::unique_ptr<platform::Image> image)
{
    image_ = std::move(image);
    imageRect_ = image_ ? Rect(0, 0, image_->width(), image_->height()) : Rect();
    // Hit tests must see the new pixels (a skin switch reloads images in place).
    pixelCache_.reset();
}

// The rectangles, the origin and the alphabet keep their values.
void Bitmap::reset()
{
    transparency_ = 1.0f;
    image_.reset();
    pixelCache_.reset();
    useAlpha_ = true;
    frameCount_ = 0;
    flicker_ = 0.0f;
}

// The division drops a part frame at the edge: 250 pixels with frames of 100 make 2 columns.
int32_t Bitmap::getColumns() const
{
    if (imageRect_.isEmpty() || frameRect_.width() <= 0)
        return 0;
    return imageRect_.width() / frameRect_.width();
}

int32_t Bitmap::getRows() const
{
    if (imageRect_.isEmpty() || frameRect_.height() <= 0)
        return 0;
    return imageRect_.height() / frameRect_.height();
}

int32_t Bitmap::getFrameCount() const
{
    return frameCount_ != 0 ? frameCount_ : getRows() * getColumns();
}

Rect Bitmap::getFrame(uint32_t i) const
{
    const int32_t count = getFrameCount();
    const int32_t columns = getColumns();
    // No whole frame fits (an image that failed to load, a frame wider than the image): every frame
    // is empty, whatever count the skin gave.
    if (count <= 0 || i >= uint32_t(count) || columns <= 0 || getRows() <= 0)
        return Rect();
    // With 4 columns of 50 by 50 frames, frame 5 is column 1 of row 1, so the rectangle moves by
    // (50, 50).
    const int32_t column = int32_t(i % uint32_t(columns));
    const int32_t row = int32_t(i / uint32_t(columns));
    Rect frame = frameRect_;
    frame.offset(frameRect_.width() * column, frameRect_.height() * row);
    return frame;
}

// Each call draws a new random number, so a caller wanting one value for a whole drawing must keep
// it.
float Bitmap::getFlickeredTransparency() const
{
    return transparency_ - float(randomUniform()) * flicker_;
}

bool Bitmap::isOpaqueAt(const Point& p)
{
    // One cache made from the frame rectangle answers for whichever frame is on show.
    if (!pixelCache_.get() && image_)
        pixelCache_.reset(new PixelsData(*this, frameRect_));
    if (!pixelCache_.get() || pixelCache_->getBuffer().empty())
        return true;
    return pixelCache_->getPixel(p).getAlpha() >= 0.5f;
}

void Bitmap::rewrite(const std::function<Color(const PixelsData& source, const Point& p)>& pixel)
{
    // Every new pixel comes from an unchanged copy, then all of them go back into the image.
    PixelsData pixels(*this, imageRect_);
    const PixelsData source(pixels);
    // The points count from 0, which matches the region while the image rectangle starts at the
    // origin, as setImage leaves it.
    for (int32_t y = 0; y < imageRect_.height(); ++y)
        for (int32_t x = 0; x < imageRect_.width(); ++x)
            pixels.setPixel({x, y}, pixel(source, {x, y}));
    pixels.writeBack(*this);
    pixelCache_.reset();
}

void Bitmap::blur(float radius)
{
    // A radius of 12 gives n = 2, a box of 25 pixels; a radius of 2 rounds to 0 and changes
    // nothing.
    const int32_t n = roundToInt32(radius * 0.16666667f);
    if (!image_ || n <= 0)
        return;
    const int32_t width = imageRect_.width(), height = imageRect_.height();
    rewrite(
        [&](const PixelsData& source, const Point& p)
        {
            float red = 0, green = 0, blue = 0, alpha = 0;
            int32_t count = 0;
            for (int32_t j = std::max(p.y - n, 0); j <= std::min(p.y + n, height - 1); ++j)
                for (int32_t i = std::max(p.x - n, 0); i <= std::min(p.x + n, width - 1); ++i)
                {
                    const Color c = source.getPixel({i, j});
                    red += c.getRed();
                    green += c.getGreen();
                    blue += c.getBlue();
                    alpha += c.getAlpha();
                    ++count;
                }
            // Dividing by the pixels really summed keeps the edges from darkening: in a corner
            // with n = 2 that is 9, not 25. The count is at least 1, as the pixel itself is in the
            // box.
            const auto share = float(count);
            return Color(red / share, green / share, blue / share, alpha / share);
        });
}

void Bitmap::mirror(int32_t flags)
{
    if (!image_ || (flags & 3) == 0)
        return;
    const int32_t width = imageRect_.width(), height = imageRect_.height();
    rewrite(
        [&](const PixelsData& source, const Point& p)
        {
            // At width 10, column 0 reads column 9. With both bits set the image is turned by 180
            // degrees.
            return source.getPixel({(flags & 1) ? width - 1 - p.x : p.x, (flags & 2) ? height - 1 - p.y : p.y});
        });
}

void Bitmap::tint(const Color& color, float amount)
{
    if (!image_)
        return;
    const Color added = color * amount;
    rewrite([&](const PixelsData& source, const Point& p) { return source.getPixel(p) + added; });
}

} // namespace zevo
