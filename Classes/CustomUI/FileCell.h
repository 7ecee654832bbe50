#pragma once

// The list row of a file: its thumbnail and name, and for a video a taller row with a dark
// band over the thumbnail's bottom holding a camera icon and the duration, and the duration
// again as a description line. A reused cell shows or hides the video parts for the file it
// is given.

#include "platform/ui/TableViewCell.h"

class File;
class ImageView;
class Label;

class FileCell : public TableViewCell {
public:
    FileCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<File>& currentFile() const { return m_currentFile; }
    void setCurrentFile(const std::shared_ptr<File>& file);

    const std::shared_ptr<ImageView>& imView() const { return m_imView; }
    const std::shared_ptr<Label>& lblName() const { return m_lblName; }
    const std::shared_ptr<Label>& lblDescription() const { return m_lblDescription; }
    const std::shared_ptr<View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<ImageView>& cameraImageView() const { return m_cameraImageView; }
    const std::shared_ptr<Label>& lblTime() const { return m_lblTime; }

    void layoutSubviews() override;

private:
    bool showsVideo() const;

    std::shared_ptr<ImageView> m_imView;
    std::shared_ptr<Label> m_lblName;
    std::shared_ptr<Label> m_lblDescription;
    std::shared_ptr<View> m_bottomView;
    std::shared_ptr<ImageView> m_cameraImageView;
    std::shared_ptr<Label> m_lblTime;
    std::shared_ptr<File> m_currentFile;
};
