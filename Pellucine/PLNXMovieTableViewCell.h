#pragma once

// A row of the movie list: the file's poster (or a spinner while its thumbnail is made), its
// title, the subtitle "duration - size - resolution" and the watched-progress mark. Even rows
// show a light stripe behind them; a selected row turns orange. The cell follows its file's
// changes (see PLNXObservedFile) until it is given another file or goes.
//
// Cells come from cellWithReuseIdentifier, built as the cell's interface file describes it;
// every cell is reused under cellReuseIdentifier.

#include "Pellucine/PLNXMovieCellContent.h"
#include "Pellucine/PLNXObservedFile.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class ActivityIndicatorView;
class ImageView;
class Label;
class PLNXCircularProgressView;
class QBFile;

class PLNXMovieTableViewCell : public TableViewCell {
public:
    static constexpr const char* cellReuseIdentifier = "PLNXMovieListTableCellIdentifier";

    // The row height, measured once from a built cell.
    static double cellHeight();
    // A new cell; any identifier but cellReuseIdentifier is a programming error (logged).
    static std::shared_ptr<PLNXMovieTableViewCell> cellWithReuseIdentifier(const std::string& identifier);

    PLNXMovieTableViewCell();

    const std::shared_ptr<QBFile>& file() const { return m_file.file(); }
    // Shows `file` (or nothing) and follows its changes; always refreshes.
    void setFile(const std::shared_ptr<QBFile>& file);
    // The stripe shows behind even rows only.
    void setEven(bool even);

    const std::shared_ptr<ImageView>& posterImageView() const { return m_content.posterImageView; }
    const std::shared_ptr<Label>& titleLabel() const { return m_content.titleLabel; }
    const std::shared_ptr<Label>& subtitleLabel() const { return m_content.subtitleLabel; }
    const std::shared_ptr<PLNXCircularProgressView>& progressView() const { return m_content.progressView; }
    const std::shared_ptr<ActivityIndicatorView>& activityIndicator() const { return m_content.activityIndicator; }

private:
    static std::shared_ptr<PLNXMovieTableViewCell> cellFromNib();
    void refresh();

    PLNXMovieCellContent m_content;
    PLNXObservedFile m_file;
};
