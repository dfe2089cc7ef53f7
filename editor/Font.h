#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

// The face of a font built without one.
inline constexpr const char* defaultFontFace = "Arial";

// The description of a text style that controls keep and hand to the drawing surface. It holds no
// platform font; the drawing surface gives the weight step, the style bits and the alignment bits their
// meaning.
class Font
{
public:
    static constexpr int32_t styleItalic = 1;

    static constexpr int32_t alignLeft = 1;
    static constexpr int32_t alignRight = 2;
    static constexpr int32_t alignCentre = 4;
    static constexpr int32_t alignTop = 8;
    static constexpr int32_t alignBottom = 16;
    static constexpr int32_t alignMiddle = 32;

    // "Arial", 12, style 0, weight 1, alignment 9 (left and top), line height 14.
    Font() = default;
    // Stored as given, except that a line height of exactly 0 becomes size + 2.
    Font(std::string face, float size, int32_t style, int32_t weight, int32_t alignment, float lineHeight);
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual std::string getFace() const { return face_; }
    virtual float getSize() const { return size_; }
    virtual int32_t getStyle() const { return style_; }
    // 0 to 4; the drawing surface draws any other step as the normal weight.
    virtual int32_t getWeight() const { return weight_; }
    virtual int32_t getAlignment() const { return alignment_; }
    // Stored and copied; no drawing uses it.
    virtual float getLineHeight() const { return lineHeight_; }

    // The setters store the value unchanged. The second forms only call the setter they stand beside,
    // so an override of that setter is reached either way.
    virtual void setFace(const std::string& newFace) { face_ = newFace; }
    virtual void setSize(float newSize) { size_ = newSize; }
    virtual void changeStyle(int32_t newStyle) { setStyle(newStyle); }
    virtual void setStyle(int32_t newStyle) { style_ = newStyle; }
    virtual void changeWeight(int32_t newWeight) { setWeight(newWeight); }
    virtual void setWeight(int32_t newWeight) { weight_ = newWeight; }
    virtual void changeAlignment(int32_t newAlignment) { setAlignment(newAlignment); }
    virtual void setAlignment(int32_t newAlignment) { alignment_ = newAlignment; }
    virtual void setLineHeight(float newLineHeight) { lineHeight_ = newLineHeight; }
    // The size divided, respectively multiplied, by f; the line height stays.
    virtual void divideSize(float f) { size_ /= f; }
    virtual void multiplySize(float f) { size_ *= f; }

    // All six fields equal.
    bool operator==(const Font& other) const;

private:
    std::string face_ = defaultFontFace;
    float size_ = 12.0f;
    int32_t style_ = 0;
    int32_t weight_ = 1;
    int32_t alignment_ = alignLeft | alignTop;
    float lineHeight_ = 14.0f;
};

} // namespace zevo
