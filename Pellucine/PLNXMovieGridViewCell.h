#pragma once

// A tile of the movie list's grid layout: the poster in a frame whose overlay depends on the
// tile's place in its row (style), the title and subtitle under it, an HD banner, the
// watched-progress mark and, in edit mode, a delete button. It shows a file as the list row
// does (PLNXMovieCellContent), with a warning picture for a file the engine gave up on, and
// takes its posters from a process-wide cache of the 16 most recently shown thumbnails.
//
// The list screen has no grid view, so nothing on screen makes these tiles; the tile is kept
// whole, with the list's grid answers, so the layout can come back. Everything the tile shows
// lies in its content view over the tile's own background colour; the list's selection zoom
// turns the content's background black and deselection makes it clear again.

#include "Pellucine/PLNXMovieCellContent.h"
#include "Pellucine/PLNXObservedFile.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GridViewCell.h"
#include "platform/ui/Image.h"

#include <memory>
#include <string>
#include <vector>

class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class PLNXCircularProgressView;
class PLNXMovieListViewController;
class QBFile;

class PLNXMovieGridViewCell : public GridViewCell, public AlertViewDelegate {
public:
    static constexpr const char* editModeOutAnimation = "PLNXMovieGridViewCellEditModeOutAnimation";
    // Thumbnails kept by imageFromFile.
    static constexpr size_t imageCacheCapacity = 16;
    // The tile's own colour, behind its content.
    static constexpr QColor backgroundColorValue { 28, 28, 30 };
    // The halo of a selected tile.
    static constexpr QColor selectionGlowColorValue { 255, 255, 255, 51 };
    static constexpr double selectionGlowRadius = 40;

    // Where the tile sits in its row; None draws no overlay.
    enum Style { Left = 0, Center = 1, Right = 2, None = 3 };

    // The tile's size, measured once from a built tile.
    static QSizeF cellSize();
    static std::shared_ptr<PLNXMovieGridViewCell> cellWithReuseIdentifier(const std::string& identifier);
    // The file's thumbnail through the cache: a hit is returned as cached even when the file's
    // thumbnail changed since; a miss reads the thumbnail and, at capacity, drops the least
    // recently used entry. A file without a thumbnail gives a null image and is not cached.
    static Image imageFromFile(const QBFile& file);
    // The cached identifiers, most recently used first.
    static std::vector<std::string> imageCacheIdentifiers();
    static void clearImageCache();

    PLNXMovieGridViewCell();

    const std::shared_ptr<QBFile>& file() const { return m_file.file(); }
    void setFile(const std::shared_ptr<QBFile>& file);
    int style() const { return m_style; }
    // Left, Center, Right or None; any other value is a programming error (logged, ignored).
    void setStyle(int style);
    bool editMode() const { return m_editMode; }
    // The delete button fades in, or fades out and is hidden once the fade has finished.
    void setEditMode(bool editMode);

    // The screen whose deleteFile the confirmed deletion calls (the grid's data source).
    void setMovieList(std::weak_ptr<PLNXMovieListViewController> list) { m_movieList = std::move(list); }

    // The delete button's action: asks "Delete video" before anything goes.
    void deleteFile();
    // "Delete" deletes the file through the movie list; "Cancel" does nothing.
    void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) override;

    const std::shared_ptr<ImageView>& overlayImageView() const { return m_overlayImageView; }
    const std::shared_ptr<Label>& titleLabel() const { return m_content.titleLabel; }
    const std::shared_ptr<Label>& subtitleLabel() const { return m_content.subtitleLabel; }
    const std::shared_ptr<ImageView>& posterImageView() const { return m_content.posterImageView; }
    const std::shared_ptr<ImageView>& hdBannerImageView() const { return m_hdBannerImageView; }
    const std::shared_ptr<ActivityIndicatorView>& activityIndicator() const { return m_content.activityIndicator; }
    const std::shared_ptr<PLNXCircularProgressView>& progressView() const { return m_content.progressView; }
    const std::shared_ptr<Button>& deleteButton() const { return m_deleteButton; }

private:
    static std::shared_ptr<PLNXMovieGridViewCell> cellFromNib();
    void awakeFromNib();
    void refresh();

    PLNXObservedFile m_file;
    int m_style { -1 };
    bool m_editMode { false };
    PLNXMovieCellContent m_content;
    std::shared_ptr<ImageView> m_overlayImageView;
    std::shared_ptr<ImageView> m_hdBannerImageView;
    std::shared_ptr<Button> m_deleteButton;
    std::weak_ptr<PLNXMovieListViewController> m_movieList;
};
