#pragma once

// One decoded picture of a video as the media engine wrote it: 32-bit RGB, or planar 4:2:0
// YUV (the decoders' own layout, which the engine then hands over without converting it).
// It shares the buffer it points into; the buffer goes back to its owner when the last copy
// goes. Turning it into RGB happens at the size it is drawn at, so a picture shown smaller
// than it was decoded costs only the pixels drawn.

#include <QImage>

#include <cstdint>
#include <memory>

class VideoPicture {
public:
    enum class Layout { None, RGB32, YUV420, YUV420FullRange };

    VideoPicture() = default;
    // `owner` keeps `planes` alive. RGB32 uses plane 0; the YUV layouts use planes 0 (Y, full
    // size), 1 (U) and 2 (V) at half width and height, rounded up.
    VideoPicture(Layout layout, int width, int height, const uint8_t* const planes[3], const int pitches[3],
        std::shared_ptr<const void> owner);

    bool isNull() const { return m_layout == Layout::None || m_width <= 0 || m_height <= 0; }
    Layout layout() const { return m_layout; }
    QSize size() const { return { m_width, m_height }; }

    // The picture as RGB at `size` (its own size when empty). Shrinking averages the pixels it
    // drops, so lines of one pixel do not flicker in and out; an RGB picture at its own size
    // shares the buffer instead of copying it.
    QImage toImage(QSize size = {}) const;
    // The same into `image`, whose pixels are written over when it already has the size and
    // layout and is shared with no one, so a picture after picture costs no new memory.
    void toImage(QSize size, QImage& image) const;

private:
    void yuvToImage(QImage& image) const;

    Layout m_layout { Layout::None };
    int m_width { 0 };
    int m_height { 0 };
    const uint8_t* m_planes[3] { nullptr, nullptr, nullptr };
    int m_pitches[3] { 0, 0, 0 };
    std::shared_ptr<const void> m_owner;
};
