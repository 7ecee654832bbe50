#include "platform/media/VideoPicture.h"

#include <algorithm>
#include <vector>

namespace {

// For each of `to` output positions, two source positions a quarter of a step either side of
// its centre (the same one when not shrinking), and the centre itself in a plane of half the
// size.
struct Samples {
    std::vector<int> first, second, half;
    Samples(int from, int to)
        : first(size_t(to))
        , second(size_t(to))
        , half(size_t(to))
    {
        const int halfFrom = (from + 1) / 2;
        for (int i = 0; i < to; ++i) {
            const int64_t centre4 = (int64_t(4 * i + 2) * from) / (4 * int64_t(to)); // (i + 0.5) * from / to
            first[size_t(i)] = std::clamp(int((int64_t(4 * i + 1) * from) / (4 * int64_t(to))), 0, from - 1);
            second[size_t(i)] = std::clamp(int((int64_t(4 * i + 3) * from) / (4 * int64_t(to))), 0, from - 1);
            half[size_t(i)] = std::clamp(int(centre4 / 2), 0, halfFrom - 1);
        }
    }
};

inline uint32_t rgb(int r, int g, int b)
{
    return 0xff000000u | uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8
        | uint32_t(std::clamp(b, 0, 255));
}

}

VideoPicture::VideoPicture(Layout layout, int width, int height, const uint8_t* const planes[3], const int pitches[3],
    std::shared_ptr<const void> owner)
    : m_layout(layout)
    , m_width(width)
    , m_height(height)
    , m_owner(std::move(owner))
{
    for (int i = 0; i < 3; ++i) {
        m_planes[i] = planes[i];
        m_pitches[i] = pitches[i];
    }
}

QImage VideoPicture::toImage(QSize size) const
{
    QImage image;
    toImage(size, image);
    return image;
}

void VideoPicture::toImage(QSize size, QImage& image) const
{
    if (isNull()) {
        image = QImage();
        return;
    }
    if (size.isEmpty())
        size = this->size();
    if (m_layout != Layout::RGB32) {
        // Writing into a shared image would detach it, which copies it first for nothing.
        if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached())
            image = QImage(size, QImage::Format_RGB32);
        if (!image.isNull())
            yuvToImage(image);
        return;
    }
    // The image holds a copy of the owner, so the buffer outlives this picture if need be.
    auto* keeper = new std::shared_ptr<const void>(m_owner);
    QImage shared(m_planes[0], m_width, m_height, m_pitches[0], QImage::Format_RGB32,
        [](void* info) { delete static_cast<std::shared_ptr<const void>*>(info); }, keeper);
    image = size == this->size() ? shared : shared.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void VideoPicture::yuvToImage(QImage& image) const
{
    const QSize size = image.size();
    const Samples columns(m_width, size.width());
    const Samples rows(m_height, size.height());
    // Video levels (16 to 235, 601 colours) or full levels, in 8.8 fixed point.
    const bool full = m_layout == Layout::YUV420FullRange;
    const int black = full ? 0 : 16;
    const int luma = full ? 256 : 298;
    const int vToR = full ? 359 : 409, uToG = full ? 88 : 100, vToG = full ? 183 : 208, uToB = full ? 454 : 516;
    for (int y = 0; y < size.height(); ++y) {
        const uint8_t* lumaA = m_planes[0] + ptrdiff_t(rows.first[size_t(y)]) * m_pitches[0];
        const uint8_t* lumaB = m_planes[0] + ptrdiff_t(rows.second[size_t(y)]) * m_pitches[0];
        const uint8_t* u = m_planes[1] + ptrdiff_t(rows.half[size_t(y)]) * m_pitches[1];
        const uint8_t* v = m_planes[2] + ptrdiff_t(rows.half[size_t(y)]) * m_pitches[2];
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = columns.first[size_t(x)], b = columns.second[size_t(x)], h = columns.half[size_t(x)];
            const int l = ((lumaA[a] + lumaA[b] + lumaB[a] + lumaB[b] + 2) >> 2) - black;
            const int d = u[h] - 128, e = v[h] - 128;
            const int c = luma * l + 128;
            out[x] = rgb((c + vToR * e) >> 8, (c - uToG * d - vToG * e) >> 8, (c + uToB * d) >> 8);
        }
    }
}
