#include "platform/media/JpegFrameHeader.h"

#include <QIODevice>

#include <algorithm>

namespace {

// Markers without a length after them: the start of image, the restart markers and TEM.
bool standsAlone(quint8 marker)
{
    return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Start-of-frame markers: C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Progressive coding: SOF2, and its differential and arithmetic-coded kin.
bool isProgressiveFrame(quint8 marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

int roundUpDivide(qint64 value, qint64 divisor) { return int((value + divisor - 1) / divisor); }

constexpr qint64 kBytesPerCoefficient = 2;
constexpr qint64 kCoefficientsPerBlock = 64;
constexpr int kBlockSide = 8;

}

std::optional<JpegFrameHeader> JpegFrameHeader::read(QIODevice& device)
{
    QByteArray start = device.read(2);
    if (start.size() != 2 || quint8(start[0]) != 0xFF || quint8(start[1]) != 0xD8)
        return std::nullopt;
    for (;;) {
        char byte = 0;
        // Fill bytes (FF FF ...) may stand before any marker.
        do {
            if (!device.getChar(&byte))
                return std::nullopt;
        } while (quint8(byte) != 0xFF);
        do {
            if (!device.getChar(&byte))
                return std::nullopt;
        } while (quint8(byte) == 0xFF);
        const quint8 marker = quint8(byte);
        if (standsAlone(marker))
            continue;
        // A scan or the end before any frame header: not a picture that can be decoded.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() != 2)
            return std::nullopt;
        const int length = (quint8(lengthBytes[0]) << 8) | quint8(lengthBytes[1]);
        if (length < 2)
            return std::nullopt;
        if (!isFrameMarker(marker)) {
            if (device.skip(length - 2) != length - 2)
                return std::nullopt;
            continue;
        }
        const QByteArray frame = device.read(length - 2);
        // Precision, height, width, component count, then three bytes a component.
        if (frame.size() < 6)
            return std::nullopt;
        const auto at = [&](int index) { return int(quint8(frame[index])); };
        const int componentCount = at(5);
        if (componentCount < 1 || frame.size() < 6 + 3 * componentCount)
            return std::nullopt;
        JpegFrameHeader header;
        header.m_size = QSize((at(3) << 8) | at(4), (at(1) << 8) | at(2));
        header.m_progressive = isProgressiveFrame(marker);
        for (int i = 0; i < componentCount; ++i) {
            const int sampling = at(6 + 3 * i + 1);
            // Factors are 1 to 4; anything else is a broken file, counted as the costliest.
            const auto factor = [](int value) { return std::clamp(value, 1, 4); };
            header.m_components.push_back({ factor(sampling >> 4), factor(sampling & 0x0F) });
        }
        return header;
    }
}

qint64 JpegFrameHeader::wholePictureCoefficientBytes() const
{
    if (!m_progressive || m_size.isEmpty() || m_components.empty())
        return 0;
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const auto& component : m_components) {
        maxHorizontal = std::max(maxHorizontal, component.horizontalSampling);
        maxVertical = std::max(maxVertical, component.verticalSampling);
    }
    qint64 blocks = 0;
    for (const auto& component : m_components) {
        // The component's own size in samples, then in blocks, padded as the library pads it:
        // to whole groups of its sampling factor, one group per coded unit.
        const int samplesWide = roundUpDivide(qint64(m_size.width()) * component.horizontalSampling, maxHorizontal);
        const int samplesHigh = roundUpDivide(qint64(m_size.height()) * component.verticalSampling, maxVertical);
        const qint64 blocksWide = qint64(roundUpDivide(roundUpDivide(samplesWide, kBlockSide), component.horizontalSampling))
            * component.horizontalSampling;
        const qint64 blocksHigh = qint64(roundUpDivide(roundUpDivide(samplesHigh, kBlockSide), component.verticalSampling))
            * component.verticalSampling;
        blocks += blocksWide * blocksHigh;
    }
    return blocks * kCoefficientsPerBlock * kBytesPerCoefficient;
}
