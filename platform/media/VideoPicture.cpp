#include "platform/media/VideoPicture.h"

#include <algorithm>
#include <memory>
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

namespace {

// Where the converter reads, for one picture size drawn at one size; pictures of a video keep
// their sizes, so the tables are made once per thread and size, not per picture.
struct SampleTables {
    int fromWidth { 0 }, fromHeight { 0 }, toWidth { 0 }, toHeight { 0 };
    std::unique_ptr<Samples> columns, rows;
    // One line's worth of work: luma rows summed in pairs, and the luma, U and V of each
    // output pixel side by side for the arithmetic.
    std::vector<uint16_t> lumaSums;
    std::vector<uint8_t> luma, u, v;
};

SampleTables& sampleTables(QSize from, QSize to)
{
    thread_local SampleTables tables;
    if (tables.fromWidth != from.width() || tables.fromHeight != from.height() || tables.toWidth != to.width()
        || tables.toHeight != to.height() || !tables.columns) {
        tables.columns = std::make_unique<Samples>(from.width(), to.width());
        tables.rows = std::make_unique<Samples>(from.height(), to.height());
        tables.fromWidth = from.width();
        tables.fromHeight = from.height();
        tables.toWidth = to.width();
        tables.toHeight = to.height();
        tables.lumaSums.resize(size_t(from.width()));
        tables.luma.resize(size_t(to.width()));
        tables.u.resize(size_t(to.width()));
        tables.v.resize(size_t(to.width()));
    }
    return tables;
}

// The coefficients of one range, in 8.8 fixed point (601 colours).
struct Coefficients {
    int black, luma, vToR, uToG, vToG, uToB;
};

// The two loops below run over plain arrays so the compiler can do many pixels at once; the
// wider instructions are picked when the processor has them.
__attribute__((target_clones("avx2", "default"))) void sumRows(const uint8_t* a, const uint8_t* b, uint16_t* sums, int count)
{
    for (int i = 0; i < count; ++i)
        sums[i] = uint16_t(a[i] + b[i]);
}

__attribute__((target_clones("avx2", "default"))) void convertRow(const uint8_t* luma, const uint8_t* u, const uint8_t* v,
    uint32_t* out, int count, Coefficients k)
{
    for (int x = 0; x < count; ++x) {
        const int c = k.luma * (luma[x] - k.black) + 128;
        const int d = u[x] - 128, e = v[x] - 128;
        const int r = std::clamp((c + k.vToR * e) >> 8, 0, 255);
        const int g = std::clamp((c - k.uToG * d - k.vToG * e) >> 8, 0, 255);
        const int b = std::clamp((c + k.uToB * d) >> 8, 0, 255);
        out[x] = 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
}

}

void VideoPicture::yuvToImage(QImage& image) const
{
    const QSize size = image.size();
    SampleTables& tables = sampleTables(this->size(), size);
    const Samples& columns = *tables.columns;
    const Samples& rows = *tables.rows;
    // Video levels (16 to 235) or full levels.
    const bool full = m_layout == Layout::YUV420FullRange;
    const Coefficients k = full ? Coefficients { 0, 256, 359, 88, 183, 454 } : Coefficients { 16, 298, 409, 100, 208, 516 };
    const int width = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const uint8_t* lumaA = m_planes[0] + ptrdiff_t(rows.first[size_t(y)]) * m_pitches[0];
        const uint8_t* lumaB = m_planes[0] + ptrdiff_t(rows.second[size_t(y)]) * m_pitches[0];
        const uint8_t* u = m_planes[1] + ptrdiff_t(rows.half[size_t(y)]) * m_pitches[1];
        const uint8_t* v = m_planes[2] + ptrdiff_t(rows.half[size_t(y)]) * m_pitches[2];
        // Each output pixel averages two columns of two rows: the rows are summed first.
        sumRows(lumaA, lumaB, tables.lumaSums.data(), m_width);
        const uint16_t* sums = tables.lumaSums.data();
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(x);
            tables.luma[i] = uint8_t((sums[columns.first[i]] + sums[columns.second[i]] + 2) >> 2);
            tables.u[i] = u[columns.half[i]];
            tables.v[i] = v[columns.half[i]];
        }
        convertRow(tables.luma.data(), tables.u.data(), tables.v.data(), reinterpret_cast<uint32_t*>(image.scanLine(y)),
            width, k);
    }
}
