#pragma once

#include "editor/Color.h"
#include "foundation/Error.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/SharedObject.h"
#include "platform/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

class File;

// An image of the skin and how it is cut into frames: film strips of knobs and buttons, the glyphs of
// an image alphabet, backgrounds. Frames are copies of the frame rectangle laid out row by row over the
// image. The native image holds premultiplied blue, green, red, alpha pixels (as the PNG reader makes
// them); the BMP reader leaves a file's pixels as they are.
//
// Bitmaps are shared through shared pointers, never copied; GUI thread only.
class Bitmap
{
public:
    // A copy of some rows of the image for reading and changing pixels: the rows of one frame's
    // height, the image's full width each, stored bottom row first (the system's section layout),
    // with the region they came from. Changes reach the image through writeBack.
    class PixelsData : public SharedObject
    {
    public:
        // The rows of r from the image row r.top; rows the image does not have are not held.
        PixelsData(const Bitmap& bitmap, const Rect& r);
        // The same pixels and region, as an unchanging source.
        PixelsData(const PixelsData& other);
        PixelsData& operator=(const PixelsData&) = delete;
        ~PixelsData() override;

        // The pixel at p (in the region's coordinates: frame-relative x, image rows from the region's
        // top), each byte times 1/255; transparent black outside the region and its frame width.
        Color getPixel(const Point& p) const;
        // Each component times 255, rounded with halves to even; nothing outside.
        void setPixel(const Point& p, const Color& color);
        // Puts the held rows back into the bitmap's image, at the rows they came from.
        void writeBack(Bitmap& bitmap) const;

        const Rect& getRegion() const { return region_; }
        int32_t getWidth() const { return width_; }
        int32_t getRowCount() const { return rows_; }
        const std::vector<uint8_t>& getBuffer() const { return buffer_; }

    private:
        // The byte offset of p's pixel, or -1 when p lies outside.
        int64_t offsetOf(const Point& p) const;

        std::vector<uint8_t> buffer_;
        int32_t width_ = 0;
        int32_t rows_ = 0;
        Rect region_;
    };

    Bitmap() = default;
    // The image and frame rectangles.
    explicit Bitmap(const Rect& rect);
    Bitmap(int32_t width, int32_t height);
    // Takes the image; both rectangles become the rectangle.
    Bitmap(std::unique_ptr<platform::Image> image, const Rect& rect);
    // Loads the file (logging "Bitmap::loadFile" when that fails); the frame rectangle is the image's.
    explicit Bitmap(const File& file);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    virtual ~Bitmap();

    // PNG first, then BMP; ErrorImportFailed when neither reads the file, which leaves the image and
    // the rectangles as they were.
    Error loadFile(const File& file);
    // Replaces the image (null: none) and sets the image rectangle to its size; the pixel cache goes.
    void setImage(std::unique_ptr<platform::Image> image);

    // Transparency 1, no image, use-alpha on, frame count 0, flicker 0.
    void reset();
    bool isValid() const { return image_ != nullptr; }
    platform::Image* getHandle() const { return image_.get(); }

    const Rect& getImageRect() const { return imageRect_; }
    void setImageRect(const Rect& rect) { imageRect_ = rect; }
    const Rect& getFrameRect() const { return frameRect_; }
    void setFrameRect(const Rect& rect) { frameRect_ = rect; }
    const Rect& getThirdRect() const { return thirdRect_; }
    void setThirdRect(const Rect& rect) { thirdRect_ = rect; }
    const Point& getOrigin() const { return origin_; }
    void setOrigin(const Point& origin) { origin_ = origin; }
    void setFrameCount(int32_t count) { frameCount_ = count; }
    bool getUseAlpha() const { return useAlpha_; }
    void setUseAlpha(bool useAlpha) { useAlpha_ = useAlpha; }
    float getTransparency() const { return transparency_; }
    void setTransparency(float transparency) { transparency_ = transparency; }
    float getFlicker() const { return flicker_; }
    void setFlicker(float flicker) { flicker_ = flicker; }
    const std::string& getAlphabet() const { return alphabet_; }
    void setAlphabet(const std::string& alphabet) { alphabet_ = alphabet; }

    // Whole frames across and down the image; 0 when the image or the frame has no extent that way.
    int32_t getColumns() const;
    int32_t getRows() const;
    // The frame count when set, else columns × rows.
    int32_t getFrameCount() const;
    // Frame i, numbered row by row; the empty rectangle from the frame count on, and for every index
    // while the frame does not fit the image.
    Rect getFrame(uint32_t i) const;
    // The transparency less a random share (0 to 1) of the flicker; not clamped.
    float getFlickeredTransparency() const;

    // The hit test: true where the pixel at p (frame coordinates) has alpha 0.5 or more, false outside
    // the frame; true when no pixels can be read. The pixels are read once, on first use.
    bool isOpaqueAt(const Point& p);
    // A box blur over the image: each pixel the average of the (2n + 1)² pixels around it that lie in
    // the image, n = radius / 6 rounded with halves to even.
    void blur(float radius);
    // Bit 0 mirrors left to right, bit 1 top to bottom.
    void mirror(int32_t flags);
    // Every pixel plus the colour times the amount in red, green and blue; alpha kept.
    void tint(const Color& color, float amount);

private:
    // Each pixel of the image replaced by what the function makes of an unchanged copy.
    void rewrite(const std::function<Color(const PixelsData& source, const Point& p)>& pixel);

    std::unique_ptr<platform::Image> image_;
    Rect imageRect_;
    Rect frameRect_;
    int32_t frameCount_ = 0;
    Rect thirdRect_;
    Point origin_;
    bool useAlpha_ = true;
    float transparency_ = 1.0f;
    float flicker_ = 0.0f;
    std::string alphabet_;
    SharedObjectPtr<PixelsData> pixelCache_;
};

} // namespace zevo
