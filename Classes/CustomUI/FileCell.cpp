/*
 * Lays out a file's list row in one of two forms, chosen by showsVideo. The plain form has a
 * 40-point thumbnail beside the name. The video form has a 70-point thumbnail with a band holding
 * a camera icon and the duration, and the name above a description line. The constructor adds all
 * six subviews once. setCurrentFile hides or shows the four video-only views, fills the texts and
 * asks for layout. layoutSubviews reads showsVideo again, so the frames always match the file that
 * was set last.
 */
#include "Classes/CustomUI/FileCell.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/Utils.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {
constexpr double kVideoThumbnailSide = 70;
constexpr double kThumbnailSide = 40;
constexpr double kBandHeight = 18;
const QColor kBandColor = QColor::fromRgbF(0, 0, 0, 0.7f);
}

FileCell::FileCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_imView = std::make_shared<ImageView>();
    m_lblName = std::make_shared<Label>();
    Utils::setTextStyle(0, m_lblName);
    m_lblDescription = std::make_shared<Label>();
    Utils::setTextStyle(5, m_lblDescription);
    m_bottomView = std::make_shared<View>();
    m_bottomView->setBackgroundColor(kBandColor);
    m_cameraImageView = std::make_shared<ImageView>();
    m_cameraImageView->setImage(Image::named("camera.png"));
    m_lblTime = std::make_shared<Label>();
    m_lblTime->setBackgroundColor(Qt::transparent);
    m_lblTime->setTextColor(Qt::white);
    m_lblTime->setFont(Font::boldSystemFont(10));
    m_lblTime->setTextAlignment(TextAlignment::Right);
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>> {
             m_imView, m_lblName, m_lblDescription, m_bottomView, m_cameraImageView, m_lblTime })
        contentView()->addSubview(view);
}

bool FileCell::showsVideo() const
{
    // A null file counts as not a video, so an empty cell takes the plain layout.
    return m_currentFile && m_currentFile->type() == FileTypeVideo;
}

void FileCell::setCurrentFile(const std::shared_ptr<File>& file)
{
    m_currentFile = file;
    // With a null file, the name and image are emptied rather than left over from the reused
    // cell's previous file.
    m_lblName->setText(file ? file->name() : std::string());
    m_imView->setImage(file ? file->getThumbnail() : Image());

    const bool video = showsVideo();
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>> {
             m_lblDescription, m_bottomView, m_cameraImageView, m_lblTime })
        view->setHidden(!video);
    if (video) {
        // file is not null here, because showsVideo is false without a current file.
        const std::string duration = Utils::timeStringWithDuration(file->duration());
        m_lblTime->setText(duration);
        m_lblDescription->setText(formatString(localizedString("DurationFormatString"), duration));
    }
    // Switching between the plain and video forms changes every frame, and only layoutSubviews
    // sets the frames.
    setNeedsLayout();
}

void FileCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const double w = content.width();
    const double h = content.height();
    if (!showsVideo()) {
        m_imView->setFrame(QRectF(5, (h - kThumbnailSide) / 2, kThumbnailSide, kThumbnailSide));
        // The video-only views keep their old frames in the plain form, but setCurrentFile has
        // hidden them.
        m_lblName->setFrame(QRectF(60, 0, w - 84, h));
        return;
    }
    // Halves round away from zero, as the row heights are whole points.
    const QRectF image(5, std::round((h - kVideoThumbnailSide) / 2), kVideoThumbnailSide, kVideoThumbnailSide);
    m_imView->setFrame(image);
    // The name takes the top two thirds of the row: in a 90-point row that is 60 points for the
    // name and 30 for the description.
    const double nameHeight = std::round(h * 2 / 3);
    m_lblName->setFrame(QRectF(90, 0, w - 114, nameHeight));
    m_lblDescription->setFrame(QRectF(90, nameHeight, w - 114, h - nameHeight));
    // The band covers the thumbnail's bottom 18 points: in a 90-point row the image spans y 10 to
    // 80, so the band spans 62 to 80.
    const QRectF band(image.x(), image.bottom() - kBandHeight, image.width(), kBandHeight);
    m_bottomView->setFrame(band);
    // The camera icon sits 5 points in from the image's left edge and 1 point below the band's
    // top.
    m_cameraImageView->setFrame(QRectF(image.x() + 5, band.y() + 1, 16, 16));
    m_lblTime->setFrame(QRectF(image.width() - 40, image.height() - 10, 40, 12));
}
