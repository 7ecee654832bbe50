#pragma once

// A row of the application choosers: the small icon (a spinner turns while there is none),
// the display name and, on the right, the mark of a change not yet saved. The row remembers
// which application it shows, so that an icon arriving after the row was reused for another
// application is not put into it.

#include "platform/ui/TableViewCell.h"

#include <string>

class ActivityIndicatorView;
class Image;

class AppCell : public TableViewCell {
public:
    static constexpr const char* cellIdentifier = "cell";
    static constexpr double iconSide = 29;

    AppCell(TableViewCellStyle style, const std::string& reuseIdentifier);
    ~AppCell() override;

    const std::shared_ptr<Label>& appNameLabel() const { return m_appNameLabel; }
    const std::shared_ptr<ImageView>& appIcomImageView() const { return m_appIcomImageView; }
    const std::shared_ptr<ActivityIndicatorView>& scrollingWheel() const { return m_scrollingWheel; }
    const std::shared_ptr<ImageView>& changedView() const { return m_changedView; }

    const std::string& applicationId() const { return m_applicationId; }
    void setApplicationId(const std::string& applicationId) { m_applicationId = applicationId; }

    void setName(const std::string& name);
    // A null image starts the spinner.
    void setIcon(const Image& image);
    // Shows the changed mark.
    void setSelectedStatus(bool changed);
    // Shows the application's small icon: the cached one at once, or else the spinner while the
    // icon is fetched from the helper on a worker thread. A fetched icon goes into the row only
    // while the row still shows that application.
    static void showSmallIcon(const std::shared_ptr<AppCell>& cell, const std::string& appId);

    void layoutSubviews() override;

private:
    std::shared_ptr<Label> m_appNameLabel;
    std::shared_ptr<ImageView> m_appIcomImageView;
    std::string m_applicationId;
    std::shared_ptr<ActivityIndicatorView> m_scrollingWheel;
    std::shared_ptr<ImageView> m_changedView;
};
