#pragma once

// The frame header of a JPEG file (its SOF segment): the size, whether the picture is coded
// progressively and how each colour component is sampled. Read from the markers before it,
// without decoding anything.
//
// What it is for: a progressive JPEG is decoded in passes over the whole picture, so the JPEG
// library keeps every component's DCT coefficients for all of it (two bytes each, 64 to an 8 x 8
// block) whatever size comes out; a header that claims a huge picture costs that memory even
// for a thumbnail.

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <optional>
#include <vector>

class QIODevice;

class JpegFrameHeader {
public:
    struct Component {
        int horizontalSampling { 1 };
        int verticalSampling { 1 };
    };

    // The frame header, read from the device's current position on; none when the bytes are
    // not a JPEG or end before a frame header. The device's position is left past what was read.
    static std::optional<JpegFrameHeader> read(QIODevice& device);

    QSize size() const { return m_size; }
    bool isProgressive() const { return m_progressive; }
    const std::vector<Component>& components() const { return m_components; }

    // What the JPEG library holds for the whole picture while decoding it: its coefficient
    // buffers when the picture is progressive, nothing otherwise (a sequential picture is
    // decoded a band at a time).
    qint64 wholePictureCoefficientBytes() const;

private:
    QSize m_size;
    bool m_progressive { false };
    std::vector<Component> m_components;
};
