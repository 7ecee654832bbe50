#pragma once

// One page of the photo browser: a photo's picture, with a caption strip along the bottom and
// a spinner and status text in the middle. Until a picture of the photo arrives it shows the
// default image.
//
// Pictures come through the memory image cache and the request queue, in two sizes: a preview
// at about the screen's size (quick to decode even from a 12-megapixel photo) and the full
// picture, limited to what the deepest zoom can show. loadPreview() never replaces a full
// picture already shown; loadImage() brings the full one.

#include "platform/media/ImageRequestQueue.h"
#include "platform/media/PhotoSource.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"

class Label;
class ActivityIndicatorView;

struct PhotoCaptionStyle {
    Font font { Font::systemFont(12) };
    QColor textColor { Qt::white };
    QColor backgroundColor { 0, 0, 0, 128 };
};

class PhotoView : public ImageView {
public:
    // The least longer side in pixels of a preview (the screen's height at twice its points),
    // and the most of a full picture.
    static constexpr int previewPixelLength = 960;
    static constexpr int fullPixelLength = 4096;

    enum class Shown { DefaultImage, Preview, Full };

    explicit PhotoView(const QRectF& frame = {});
    ~PhotoView() override;

    const std::shared_ptr<PhotoItem>& photo() const { return m_photo; }
    // A different photo drops what was shown or loading for the last one.
    void setPhoto(const std::shared_ptr<PhotoItem>& photo);

    // Shows the best cached picture; with `fromNetwork`, asks for a preview when none is cached.
    // Answers whether a picture of the photo is shown or on its way.
    bool loadPreview(bool fromNetwork);
    // Shows the full picture, from the cache or by asking for it.
    void loadImage();

    Shown shown() const { return m_shown; }
    bool isLoading() const { return m_fullRequest != nullptr || m_previewRequest != nullptr; }
    bool isLoadingFullImage() const { return m_fullRequest != nullptr; }
    // True once a picture of the photo (preview or full) is shown.
    bool isLoaded() const { return m_shown != Shown::DefaultImage; }

    const Image& defaultImage() const { return m_defaultImage; }
    void setDefaultImage(const Image& image);
    const PhotoCaptionStyle& captionStyle() const { return m_captionStyle; }
    void setCaptionStyle(const PhotoCaptionStyle& style);
    bool hidesCaption() const { return m_hidesCaption; }
    void setHidesCaption(bool hides);
    // How far above its superview's bottom edge the caption stays (a toolbar lies there);
    // the caption runs along the picture's bottom edge, or higher when that lies in the strip.
    double captionClearance() const { return m_captionClearance; }
    void setCaptionClearance(double points);
    // Hides the caption, spinner and status together (while zooming or rotating).
    bool hidesExtras() const { return m_hidesExtras; }
    void setHidesExtras(bool hides);

    // A progress from 0 shows the spinner; a negative one stops it.
    void showProgress(float progress);
    // A status text in the middle (empty removes it).
    void showStatus(const std::string& text);
    const std::string& statusText() const { return m_statusText; }

    std::shared_ptr<Label> captionLabel() const { return m_captionLabel; }
    std::shared_ptr<ActivityIndicatorView> activityView() const { return m_activity; }

    void layoutSubviews() override;

protected:
    // A page taken off the screen stops asking for pictures nobody will see.
    void didMoveToSuperview() override;

    // Cache keys of a photo address's two sizes. A local file's key carries its size and
    // modification time, so a new picture under an old name is never shown from the cache.
    static std::string fullKey(const std::string& url);
    static std::string previewKey(const std::string& url) { return fullKey(url) + "#preview"; }

private:
    std::string largeURL() const;
    void showPicture(const QImage& picture, Shown kind);
    void showDefaultImage();
    void cancelRequests();
    void updateExtras();

    std::shared_ptr<PhotoItem> m_photo;
    Image m_defaultImage;
    PhotoCaptionStyle m_captionStyle;
    Shown m_shown { Shown::DefaultImage };
    std::shared_ptr<ImageRequest> m_previewRequest;
    std::shared_ptr<ImageRequest> m_fullRequest;
    bool m_hidesCaption { false };
    double m_captionClearance { 0 };
    bool m_hidesExtras { false };
    bool m_showsProgress { false };
    std::string m_statusText;
    std::shared_ptr<Label> m_captionLabel;
    std::shared_ptr<Label> m_statusLabel;
    std::shared_ptr<ActivityIndicatorView> m_activity;
};
